local function quicksort(v, low, high)
  while low < high do
    local pivot = v[(low + high) // 2]
    local i, j = low, high
    while i <= j do
      while v[i] < pivot do i = i + 1 end
      while v[j] > pivot do j = j - 1 end
      if i <= j then
        v[i], v[j] = v[j], v[i]
        i = i + 1
        j = j - 1
      end
    end
    if j - low < high - i then
      quicksort(v, low, j)
      low = i
    else
      quicksort(v, i, high)
      high = j
    end
  end
end

local n = 500000
local a = {}
local seed = 42
for i = 0, n - 1 do
  seed = (seed * 1103 + 12345) % 1000003
  a[i] = seed
end
quicksort(a, 0, n - 1)
local checksum, sorted = 0, 1
for i = 0, n - 1 do
  if i > 0 and a[i - 1] > a[i] then sorted = 0 end
  checksum = (checksum * 31 + a[i]) % 1000003
end
print(sorted .. " " .. checksum .. " " .. a[0] .. " " .. a[n - 1])

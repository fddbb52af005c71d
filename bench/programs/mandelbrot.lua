local size = 700
local checksum, inside = 0, 0
for y = 0, size - 1 do
  local ci = 2.0 * y / size - 1.0
  local bits = 0
  for x = 0, size - 1 do
    local cr = 2.0 * x / size - 1.5
    local zr, zi, tr, ti = 0.0, 0.0, 0.0, 0.0
    local i = 0
    while i < 50 and tr + ti <= 4.0 do
      zi = 2.0 * zr * zi + ci
      zr = tr - ti + cr
      tr = zr * zr
      ti = zi * zi
      i = i + 1
    end
    bits = bits * 2
    if tr + ti <= 4.0 then
      bits = bits + 1
      inside = inside + 1
    end
    if x % 8 == 7 then
      checksum = (checksum * 31 + bits) % 1000003
      bits = 0
    end
  end
end
print(inside .. " " .. checksum)

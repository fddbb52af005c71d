-- A block of cells filled and summed through a moving position.
local n = 100000
local block = {}
for i = 0, n - 1 do block[i] = 0 end
local total = 0
for round = 1, 60 do
  local p = 0
  for i = 0, n - 1 do
    block[p] = i * 3 + round
    p = p + 1
  end
  p = 0
  for i = 0, n - 1 do
    total = (total + block[p]) % 1000003
    p = p + 1
  end
end
print(total)

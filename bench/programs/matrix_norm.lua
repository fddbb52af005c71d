local function A(i, j)
  local ij = i + j
  return 1.0 / (ij * (ij + 1) // 2 + i + 1)
end

local function multiplyAv(n, x, y)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + A(i, j) * x[j] end
    y[i] = sum
  end
end

local function multiplyAtv(n, x, y)
  for i = 0, n - 1 do
    local sum = 0.0
    for j = 0, n - 1 do sum = sum + A(j, i) * x[j] end
    y[i] = sum
  end
end

local t = {}
local function multiplyAtAv(n, x, y)
  multiplyAv(n, x, t)
  multiplyAtv(n, t, y)
end

local n = 500
local u, v = {}, {}
for i = 0, n - 1 do u[i] = 1.0; v[i] = 0.0; t[i] = 0.0 end
for _ = 1, 10 do
  multiplyAtAv(n, u, v)
  multiplyAtAv(n, v, u)
end
local vBv, vv = 0.0, 0.0
for i = 0, n - 1 do
  vBv = vBv + u[i] * v[i]
  vv = vv + v[i] * v[i]
end
print(math.floor(math.sqrt(vBv / vv) * 1000000000.0))

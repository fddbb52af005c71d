local function rectangleArea(a, b) return a * b end
local function triangleArea(a, b) return a * b / 2.0 end
local function circleArea(a, b) return 3.0 * a * a end
local function grow(x, f) return x * f end
local function shrink(x, f) return x / f end

local n = 300
local shapes = {}
for i = 0, n - 1 do
  local s = { kind = i % 3, a = 1.0 + i % 7, b = 2.0 + i % 5 }
  if i % 3 == 0 then s.area = rectangleArea elseif i % 3 == 1 then s.area = triangleArea else s.area = circleArea end
  if i % 2 == 0 then s.scale = grow else s.scale = shrink end
  shapes[i] = s
end
local total = 0.0
for _ = 1, 15000 do
  for i = 0, n - 1 do
    local s = shapes[i]
    total = total + s.scale(s.area(s.a, s.b), 2.0)
  end
end
print(math.floor(total))

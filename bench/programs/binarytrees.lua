local function bottomUp(depth)
  if depth > 0 then
    return { bottomUp(depth - 1), bottomUp(depth - 1) }
  end
  return {}
end

local function check(node)
  if not node[1] then return 1 end
  return 1 + check(node[1]) + check(node[2])
end

local minDepth, maxDepth = 4, 14
local total = check(bottomUp(maxDepth + 1))
local longLived = bottomUp(maxDepth)
for depth = minDepth, maxDepth, 2 do
  local iterations = 1 << (maxDepth - depth + minDepth)
  local sum = 0
  for _ = 1, iterations do sum = sum + check(bottomUp(depth)) end
  total = total + sum
end
total = total + check(longLived)
print(total)

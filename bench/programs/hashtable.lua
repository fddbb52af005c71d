local SLOTS = 65536
local keys, values, used = {}, {}, {}
for i = 0, SLOTS - 1 do keys[i] = ""; values[i] = 0; used[i] = false end

local function hash(s)
  local h = 0
  for i = 1, #s do h = (h * 31 + s:byte(i)) % 1000003 end
  return h
end

local function slotOf(key)
  local slot = hash(key) & (SLOTS - 1)
  while used[slot] and keys[slot] ~= key do slot = (slot + 1) & (SLOTS - 1) end
  return slot
end

local function put(key, value)
  local slot = slotOf(key)
  keys[slot] = key
  values[slot] = value
  used[slot] = true
end

local n = 20000
for i = 0, n - 1 do put("key" .. i, i) end
local found, sum = 0, 0
for round = 0, 4 do
  for i = 0, 2 * n - 1 do
    local slot = slotOf("key" .. (i * 7 + round) % (2 * n))
    if used[slot] then
      found = found + 1
      sum = (sum + values[slot]) % 1000003
    end
  end
end
print(found .. " " .. sum)

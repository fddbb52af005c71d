-- Builds short strings piece by piece and compares them.
local count = 0
local target = "abababababababababab"
for i = 0, 299999 do
  local s = ""
  for k = 0, 9 do
    if (i + k) % 7 == 0 then s = s .. "ba" else s = s .. "ab" end
  end
  if s == target then count = count + 1 end
  if s < target then count = count + 3 end
  count = count + #s
end
print(count)

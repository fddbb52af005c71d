-- A loop of calls into the runtime's library.
local s = "hello, world"
local total = 0
for i = 0, 2999999 do
  total = (total + #s + math.floor(math.sqrt(i)) + string.byte(s, i % 12 + 1)) % 1000003
end
print(total)

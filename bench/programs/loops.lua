local s = 0
for i = 0, 2499 do
  for j = 0, 2499 do
    s = (s + (i * j) % 7 + (i ~ j)) % 1000003
  end
end
print(s)

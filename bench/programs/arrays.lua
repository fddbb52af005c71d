-- A sieve over an array, then a pass over an array of point structures.
local N = 1000000
local composite = {}
for i = 0, N do composite[i] = 0 end
local primes = 0
for i = 2, N do
  if composite[i] == 0 then
    primes = primes + 1
    for j = i * 2, N, i do composite[j] = 1 end
  end
end
local px, py = {}, {}
for i = 0, 999 do px[i] = i; py[i] = 2 * i end
local sum = 0
for round = 1, 600 do
  for i = 0, 999 do
    px[i] = (px[i] + py[i]) % 1000
    sum = (sum + px[i]) % 1000003
  end
end
print(primes .. " " .. sum)

# A loop of calls into the runtime's library.
import math

s = "hello, world"
total = 0
for i in range(3000000):
    total = (total + len(s) + int(math.sqrt(i)) + ord(s[i % 12])) % 1000003
print(total)

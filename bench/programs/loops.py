s = 0
for i in range(2500):
    for j in range(2500):
        s = (s + (i * j) % 7 + (i ^ j)) % 1000003
print(s)

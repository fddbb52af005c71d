# A block of cells filled and summed through a moving position.
n = 100000
block = [0] * n
total = 0
for round in range(1, 61):
    p = 0
    for i in range(n):
        block[p] = i * 3 + round
        p = p + 1
    p = 0
    for i in range(n):
        total = (total + block[p]) % 1000003
        p = p + 1
print(total)

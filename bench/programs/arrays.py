# A sieve over an array, then a pass over an array of point structures.
N = 1000000
composite = [0] * (N + 1)
primes = 0
for i in range(2, N + 1):
    if composite[i] == 0:
        primes = primes + 1
        for j in range(i * 2, N + 1, i):
            composite[j] = 1
px = [i for i in range(1000)]
py = [2 * i for i in range(1000)]
total = 0
for round in range(600):
    for i in range(1000):
        px[i] = (px[i] + py[i]) % 1000
        total = (total + px[i]) % 1000003
print(str(primes) + " " + str(total))

import math


def A(i, j):
    ij = i + j
    return 1.0 / (ij * (ij + 1) // 2 + i + 1)


def multiply_av(n, x, y):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s = s + A(i, j) * x[j]
        y[i] = s


def multiply_atv(n, x, y):
    for i in range(n):
        s = 0.0
        for j in range(n):
            s = s + A(j, i) * x[j]
        y[i] = s


n = 500
u = [1.0] * n
v = [0.0] * n
t = [0.0] * n


def multiply_atav(x, y):
    multiply_av(n, x, t)
    multiply_atv(n, t, y)


for _ in range(10):
    multiply_atav(u, v)
    multiply_atav(v, u)
vBv = vv = 0.0
for i in range(n):
    vBv = vBv + u[i] * v[i]
    vv = vv + v[i] * v[i]
print(int(math.sqrt(vBv / vv) * 1000000000.0))

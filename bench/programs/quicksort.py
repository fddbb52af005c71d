import sys

sys.setrecursionlimit(10000)


def quicksort(v, low, high):
    while low < high:
        pivot = v[(low + high) // 2]
        i, j = low, high
        while i <= j:
            while v[i] < pivot:
                i += 1
            while v[j] > pivot:
                j -= 1
            if i <= j:
                v[i], v[j] = v[j], v[i]
                i += 1
                j -= 1
        if j - low < high - i:
            quicksort(v, low, j)
            low = i
        else:
            quicksort(v, i, high)
            high = j


def main():
    n = 500000
    a = [0] * n
    seed = 42
    for i in range(n):
        seed = (seed * 1103 + 12345) % 1000003
        a[i] = seed
    quicksort(a, 0, n - 1)
    checksum, is_sorted = 0, 1
    for i in range(n):
        if i > 0 and a[i - 1] > a[i]:
            is_sorted = 0
        checksum = (checksum * 31 + a[i]) % 1000003
    print(f"{is_sorted} {checksum} {a[0]} {a[n - 1]}")


main()

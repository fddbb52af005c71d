SLOTS = 65536
keys = [""] * SLOTS
values = [0] * SLOTS
used = [False] * SLOTS


def hash_of(s):
    h = 0
    for c in s:
        h = (h * 31 + ord(c)) % 1000003
    return h


def slot_of(key):
    slot = hash_of(key) & (SLOTS - 1)
    while used[slot] and keys[slot] != key:
        slot = (slot + 1) & (SLOTS - 1)
    return slot


def put(key, value):
    slot = slot_of(key)
    keys[slot] = key
    values[slot] = value
    used[slot] = True


def main():
    n = 20000
    for i in range(n):
        put("key" + str(i), i)
    found = total = 0
    for rnd in range(5):
        for i in range(2 * n):
            slot = slot_of("key" + str((i * 7 + rnd) % (2 * n)))
            if used[slot]:
                found += 1
                total = (total + values[slot]) % 1000003
    print(f"{found} {total}")


main()

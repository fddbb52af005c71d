def bottom_up(depth):
    if depth > 0:
        return (bottom_up(depth - 1), bottom_up(depth - 1))
    return (None, None)


def check(node):
    if node[0] is None:
        return 1
    return 1 + check(node[0]) + check(node[1])


def main():
    min_depth, max_depth = 4, 14
    total = check(bottom_up(max_depth + 1))
    long_lived = bottom_up(max_depth)
    for depth in range(min_depth, max_depth + 1, 2):
        iterations = 1 << (max_depth - depth + min_depth)
        s = 0
        for _ in range(iterations):
            s += check(bottom_up(depth))
        total += s
    total += check(long_lived)
    print(total)


main()

def rectangle_area(a, b):
    return a * b


def triangle_area(a, b):
    return a * b / 2.0


def circle_area(a, b):
    return 3.0 * a * a


def grow(x, f):
    return x * f


def shrink(x, f):
    return x / f


class Shape:
    def __init__(self, i):
        self.kind = i % 3
        self.a = 1.0 + i % 7
        self.b = 2.0 + i % 5
        self.area = (rectangle_area, triangle_area, circle_area)[i % 3]
        self.scale = grow if i % 2 == 0 else shrink


def main():
    n = 300
    shapes = [Shape(i) for i in range(n)]
    total = 0.0
    for _ in range(15000):
        for s in shapes:
            total = total + s.scale(s.area(s.a, s.b), 2.0)
    print(int(total))


main()

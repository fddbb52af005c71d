def main():
    size = 700
    checksum = inside = 0
    for y in range(size):
        ci = 2.0 * y / size - 1.0
        bits = 0
        for x in range(size):
            cr = 2.0 * x / size - 1.5
            zr = zi = tr = ti = 0.0
            i = 0
            while i < 50 and tr + ti <= 4.0:
                zi = 2.0 * zr * zi + ci
                zr = tr - ti + cr
                tr = zr * zr
                ti = zi * zi
                i += 1
            bits = bits * 2
            if tr + ti <= 4.0:
                bits += 1
                inside += 1
            if x % 8 == 7:
                checksum = (checksum * 31 + bits) % 1000003
                bits = 0
    print(f"{inside} {checksum}")


main()

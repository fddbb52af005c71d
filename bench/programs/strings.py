# Builds short strings piece by piece and compares them.
count = 0
target = "abababababababababab"
for i in range(300000):
    s = ""
    for k in range(10):
        if (i + k) % 7 == 0:
            s = s + "ba"
        else:
            s = s + "ab"
    if s == target:
        count = count + 1
    if s < target:
        count = count + 3
    count = count + len(s)
print(count)

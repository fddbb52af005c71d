// check_pixels IMAGE EXPECTED: compares pixels of a picture with a list.
// EXPECTED holds one check a line: "size W H" or "X Y RRGGBB"; text after
// "#" is a comment. Prints every mismatch; exit status 1 when there is one.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <QImage>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: check_pixels IMAGE EXPECTED\n");
    return 2;
  }
  QImage image(QString::fromLocal8Bit(argv[1]));
  if (image.isNull()) {
    std::fprintf(stderr, "cannot read the picture %s\n", argv[1]);
    return 1;
  }
  std::ifstream list(argv[2]);
  if (!list) {
    std::fprintf(stderr, "cannot read the list %s\n", argv[2]);
    return 2;
  }
  int failures = 0, checks = 0, number = 0;
  for (std::string line; std::getline(list, line);) {
    ++number;
    line = line.substr(0, line.find('#'));
    std::istringstream in(line);
    std::string first;
    if (!(in >> first)) continue;
    ++checks;
    if (first == "size") {
      int w = 0, h = 0;
      in >> w >> h;
      if (image.width() != w || image.height() != h) {
        std::fprintf(stderr, "line %d: the picture is %dx%d, expected %dx%d\n", number, image.width(),
                     image.height(), w, h);
        ++failures;
      }
      continue;
    }
    int x = std::stoi(first), y = 0;
    std::string hex;
    in >> y >> hex;
    unsigned expected = unsigned(std::stoul(hex, nullptr, 16));
    unsigned actual = image.valid(x, y) ? (image.pixel(x, y) & 0xFFFFFFu) : 0xFFFFFFFFu;
    if (actual != expected) {
      std::fprintf(stderr, "line %d: pixel (%d, %d) is %06X, expected %06X\n", number, x, y, actual, expected);
      ++failures;
    }
  }
  if (checks == 0) {
    std::fprintf(stderr, "no checks in %s\n", argv[2]);
    return 2;
  }
  return failures ? 1 : 0;
}

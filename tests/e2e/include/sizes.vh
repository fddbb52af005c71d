// Included by shapes.vh, two levels below the program.
#define SCALE 2

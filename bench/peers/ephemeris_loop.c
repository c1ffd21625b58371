/* The peer of vbephem's long runs: the textbook method in plain double
 * precision, one epoch after another, each line written by printf.
 *
 *   ephemeris_loop P T0 e a i Omega omega first last step
 *
 * Mean anomaly, Kepler's equation by Newton's iteration (started at M and
 * stopped when two passes differ by less than 1e-7 degrees, as vbephem does),
 * true anomaly from tan(v/2), radius vector, and the projection through the
 * inclination, the node and the longitude of periastron. The report lines have
 * vbephem's layout (epoch, separation, position angle; an empty line before
 * every fifth) without its header. For the benchmark only: no input checks. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  if (argc != 11) {
    fputs("usage: ephemeris_loop P T0 e a i Omega omega first last step\n", stderr);
    return 2;
  }
  const double deg = M_PI / 180;
  const double period = atof(argv[1]), t0 = atof(argv[2]), e = atof(argv[3]);
  const double a = atof(argv[4]), incl = atof(argv[5]) * deg;
  const double node = atof(argv[6]), omega = atof(argv[7]) * deg;
  const double first = atof(argv[8]), last = atof(argv[9]), step = atof(argv[10]);
  const double tolerance = 1e-7 * deg;
  const double cosI = cos(incl), shape = sqrt((1 + e) / (1 - e));
  long line = 0;
  for (double t = first; t <= last; t += step) {
    const double m = 2 * M_PI * (t - t0) / period;
    double bigE = m;
    for (;;) {
      const double next = bigE + (m + e * sin(bigE) - bigE) / (1 - e * cos(bigE));
      const int done = fabs(next - bigE) < tolerance;
      bigE = next;
      if (done) break;
    }
    const double v = 2 * atan(shape * tan(bigE / 2));
    const double r = a * (1 - e * cos(bigE));
    const double x = cos(v + omega), y = sin(v + omega) * cosI;
    double theta = atan2(y, x) / deg + node;
    theta = fmod(theta, 360);
    if (theta < 0) theta += 360;
    const double rho = r * sqrt(x * x + y * y);
    if (line++ % 5 == 0) putchar('\n');
    printf("%19.3f%18.3f%21.1f\n", t, rho, theta);
  }
  return 0;
}

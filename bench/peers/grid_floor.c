/* The floor of the fit's grid: per node and measure, the work the grid
 * does (an interpolated lookup in a Kepler table of X = cos E - e and
 * Y = sqrt(1 - e^2) sin E, then the 13 sums of the normal equations of the
 * four Thiele-Innes constants), as a plain C loop in double, scalar and in
 * four lanes of GCC's vector extensions (AVX2 where the processor has it).
 * It prints the nanoseconds per node and measure of each.
 *
 *   peer_grid_floor MEASURES NODES
 */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define TABLE 3072
#define PHASES 48

typedef double lanes __attribute__((vector_size(32)));

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

struct entry { double X, dX, Y, dY; };

static double scalar_node(const struct entry* phase, const int* step, const double* frac, const double* xx,
                          const double* yy, const double* xy, const double* u, const double* w, int n) {
  double s[13] = {0};
  for (int q = 0; q < n; ++q) {
    const struct entry* t = phase + step[q];
    const double x = t->X + frac[q] * t->dX, y = t->Y + frac[q] * t->dY;
    const double XX = x * x, XY = x * y, YY = y * y;
    s[0] += xx[q] * XX, s[1] += xx[q] * XY, s[2] += xx[q] * YY;
    s[3] += xy[q] * XX, s[4] += xy[q] * XY, s[5] += xy[q] * YY;
    s[6] += yy[q] * XX, s[7] += yy[q] * XY, s[8] += yy[q] * YY;
    s[9] += u[q] * x, s[10] += u[q] * y, s[11] += w[q] * x, s[12] += w[q] * y;
  }
  double total = 0;
  for (int k = 0; k < 13; ++k) total += s[k];
  return total;
}

/* No vector crosses a call (whose ABI GCC would warn of). */
#define load(p)                  \
  ({                             \
    lanes v_;                    \
    memcpy(&v_, (p), sizeof v_); \
    v_;                          \
  })

__attribute__((target_clones("avx2", "default"))) static double vector_node(
    const struct entry* phase, const int* step, const double* frac, const double* xx, const double* yy,
    const double* xy, const double* u, const double* w, int n, double* X, double* Y) {
  for (int q = 0; q < n; ++q) {
    const struct entry* t = phase + step[q];
    X[q] = t->X + frac[q] * t->dX, Y[q] = t->Y + frac[q] * t->dY;
  }
  lanes s[13];
  memset(s, 0, sizeof s);
  for (int q = 0; q < n; q += 4) {
    const lanes x = load(X + q), y = load(Y + q), XX = x * x, XY = x * y, YY = y * y;
    const lanes a = load(xx + q), b = load(yy + q), c = load(xy + q), p = load(u + q), r = load(w + q);
    s[0] += a * XX, s[1] += a * XY, s[2] += a * YY, s[3] += c * XX, s[4] += c * XY, s[5] += c * YY;
    s[6] += b * XX, s[7] += b * XY, s[8] += b * YY, s[9] += p * x, s[10] += p * y, s[11] += r * x, s[12] += r * y;
  }
  double total = 0;
  for (int k = 0; k < 13; ++k) total += s[k][0] + s[k][1] + s[k][2] + s[k][3];
  return total;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: peer_grid_floor MEASURES NODES\n");
    return 2;
  }
  const int n = atoi(argv[1]), padded = (n + 3) / 4 * 4;
  const long nodes = atol(argv[2]);
  /* Two revolutions, the points' steps in the second, each phase's table
   * reached back from it. */
  struct entry* table = malloc(sizeof *table * 2 * TABLE);
  for (int m = 0; m < 2 * TABLE; ++m) {
    const double E = 2 * M_PI * (m % TABLE) / TABLE;  /* a circular orbit's table: the work is the same */
    table[m] = (struct entry){cos(E), -sin(E) * 2 * M_PI / TABLE, sin(E), cos(E) * 2 * M_PI / TABLE};
  }
  int* step = calloc(padded, sizeof *step);
  double *frac = calloc(padded, sizeof(double)), *xx = calloc(padded, sizeof(double)),
         *yy = calloc(padded, sizeof(double)), *xy = calloc(padded, sizeof(double)), *u = calloc(padded, sizeof(double)),
         *w = calloc(padded, sizeof(double)), *X = calloc(padded, sizeof(double)), *Y = calloc(padded, sizeof(double));
  srand(1);
  for (int q = n; q < padded; ++q) step[q] = TABLE;
  for (int q = 0; q < n; ++q) {
    step[q] = TABLE + q * (TABLE - 1) / n, frac[q] = rand() / (double)RAND_MAX;
    xx[q] = 1 + q % 7, yy[q] = 2 + q % 5, xy[q] = 0.1 * (q % 3), u[q] = 0.5 * q, w[q] = 0.25 * q;
  }
  double sink = 0, start = now();
  for (long k = 0; k < nodes; ++k) sink += scalar_node(table - (k % PHASES) * 64, step, frac, xx, yy, xy, u, w, n);
  const double scalar = now() - start;
  start = now();
  for (long k = 0; k < nodes; ++k)
    sink += vector_node(table - (k % PHASES) * 64, step, frac, xx, yy, xy, u, w, padded, X, Y);
  const double vector = now() - start;
  printf("scalar %.3f ns, vectorised %.3f ns per node and measure (%d measures, %ld nodes; checksum %g)\n",
         1e9 * scalar / nodes / n, 1e9 * vector / nodes / n, n, nodes, sink);
  return 0;
}

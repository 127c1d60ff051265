/*
 * Computes the matrix from linear RGB to D50 XYZ for given primaries and white. RgbToD50Xyz scales
 * the primaries so that they add up to the white, then AdaptToD50 moves that white to D50. Both
 * need an inverse, which is built from one LU decomposition and three solves. The permutations
 * recorded by LuDecompose must reach LuSolve together with the factors, since the factors describe
 * the reordered matrix.
 */
#include "render/colour/ColourMatrices.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace {

// The Bradford cone-response matrix.
constexpr Matrix3 kBradford{{{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};

} // namespace

LuDecomposition LuDecompose(const Matrix3& a) {
    LuDecomposition d;
    d.lu = a;
    Matrix3& m = d.lu;
    for (int k = 0; k < 3; ++k) {
        int pivotRow = k;
        int pivotColumn = k;
        double largest = 0;
        for (int i = k; i < 3; ++i)
            for (int j = k; j < 3; ++j)
                if (std::fabs(m[i][j]) > largest) {
                    largest = std::fabs(m[i][j]);
                    pivotRow = i;
                    pivotColumn = j;
                }
        // What is left of the matrix is all zero, including the last diagonal entry, which is how
        // InvertMatrix3 recognises a singular matrix.
        if (largest == 0)
            break;
        if (pivotRow != k) {
            // Whole rows are swapped, so the multipliers already stored to the left move with the
            // row they belong to.
            std::swap(m[pivotRow], m[k]);
            std::swap(d.rows[pivotRow], d.rows[k]);
            d.sign = -d.sign;
        }
        if (pivotColumn != k) {
            for (Vector3& row : m)
                std::swap(row[pivotColumn], row[k]);
            std::swap(d.columns[pivotColumn], d.columns[k]);
            d.sign = -d.sign;
        }
        for (int i = k + 1; i < 3; ++i) {
            // The pivot is the largest entry left, so the factor is never above 1 in magnitude,
            // which limits the growth of rounding errors. It is stored in the place of the entry
            // it eliminates.
            const double factor = m[i][k] / m[k][k];
            m[i][k] = factor;
            for (int j = k + 1; j < 3; ++j)
                m[i][j] -= factor * m[k][j];
        }
    }
    return d;
}

// Takes b in the pivoted row order, substitutes forward through the multipliers (their diagonal of
// 1 is not stored), then backward through U, and puts the result back in the original column
// order. For the diagonal matrix 1, 2, 4 and b = {3, 2, 4}, rows and columns are both {2, 1, 0}: y
// = {4, 2, 3}, z = {1, 1, 3} and x = {3, 1, 1}.
Vector3 LuSolve(const LuDecomposition& d, const Vector3& b) {
    const Matrix3& m = d.lu;
    Vector3 y{};
    for (int i = 0; i < 3; ++i) {
        double sum = b[std::size_t(d.rows[i])];
        for (int j = 0; j < i; ++j)
            sum -= m[i][j] * y[j];
        y[i] = sum;
    }
    Vector3 z{};
    for (int i = 2; i >= 0; --i) {
        double rest = y[i];
        for (int j = i + 1; j < 3; ++j)
            rest -= m[i][j] * z[j];
        if (m[i][i] == 0) {
            if (rest != 0)
                throw std::invalid_argument("matrix LR solution does not exist!");
            z[i] = 0;
        } else {
            z[i] = rest / m[i][i];
        }
    }
    Vector3 x{};
    for (int i = 0; i < 3; ++i)
        x[std::size_t(d.columns[i])] = z[i];
    return x;
}

Matrix3 InvertMatrix3(const Matrix3& a) {
    const LuDecomposition d = LuDecompose(a);
    if (d.lu[2][2] == 0)
        throw std::invalid_argument("matrix is not invertable!");
    Matrix3 inverse{};
    // Solving for a unit vector gives the matching column of the inverse.
    for (int c = 0; c < 3; ++c) {
        Vector3 unit{};
        unit[c] = 1;
        const Vector3 column = LuSolve(d, unit);
        for (int r = 0; r < 3; ++r)
            inverse[r][c] = column[r];
    }
    return inverse;
}

Matrix3 Multiply(const Matrix3& a, const Matrix3& b) {
    Matrix3 p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                p[i][j] += a[i][k] * b[k][j];
    return p;
}

Vector3 Multiply(const Matrix3& a, const Vector3& v) {
    Vector3 p{};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            p[i] += a[i][k] * v[k];
    return p;
}

Matrix3 AdaptToD50(const Matrix3& rgbToXyz, const Vector3& white) {
    const Vector3 coneD50 = Multiply(kBradford, kD50White);
    const Vector3 coneWhite = Multiply(kBradford, white);
    Matrix3 scale{};
    for (int i = 0; i < 3; ++i)
        scale[i][i] = coneD50[i] / coneWhite[i];
    // Read from right to left: RGB to XYZ, to cone responses, scaled per cone, and back to XYZ.
    // The scale takes the response of the given white to that of D50, so a white that is already
    // D50 leaves the matrix unchanged apart from rounding.
    return Multiply(Multiply(Multiply(InvertMatrix3(kBradford), scale), kBradford), rgbToXyz);
}

// y must not be 0. The white 0.3127, 0.329 gives about {0.9505, 1, 1.0891}.
Vector3 XyzOfChromaticity(double x, double y) {
    return {x / y, 1.0, (1 - x - y) / y};
}

Matrix3 RgbToD50Xyz(const std::array<double, 2>& red, const std::array<double, 2>& green,
                    const std::array<double, 2>& blue, const std::array<double, 2>& white) {
    const Vector3 primaries[3] = {XyzOfChromaticity(red[0], red[1]), XyzOfChromaticity(green[0], green[1]),
                                  XyzOfChromaticity(blue[0], blue[1])};
    Matrix3 p{};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            p[r][c] = primaries[c][r];
    const Vector3 w = XyzOfChromaticity(white[0], white[1]);
    // Chromaticities leave the brightness of each primary open. These factors settle it so that R
    // = G = B = 1 gives exactly the white; after the adaptation the rows therefore sum to about
    // 0.9642, 1 and 0.8249. Primaries on one line make the matrix singular, and the inversion
    // throws.
    const Vector3 s = Multiply(InvertMatrix3(p), w);
    Matrix3 m = p;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m[r][c] *= s[c];
    return AdaptToD50(m, w);
}

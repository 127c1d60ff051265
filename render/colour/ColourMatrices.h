#pragma once
// 3x3 matrices for the working spaces: LU decomposition with complete
// pivoting, solving, inversion, and the Bradford adaptation of an RGB-to-XYZ
// matrix to the D50 white of ICC profiles.
#include <array>

using Vector3 = std::array<double, 3>;
using Matrix3 = std::array<Vector3, 3>; // [row][column]

struct LuDecomposition {
    Matrix3 lu{};                        // U on and above the diagonal, the multipliers below it
    std::array<int, 3> rows{0, 1, 2};    // original row at each position
    std::array<int, 3> columns{0, 1, 2}; // original column at each position
    int sign = 1;                        // the permutations' sign
};

// Gaussian elimination with complete pivoting: at each step the entry of
// largest magnitude left (rows first, the first maximum wins) is swapped
// into place. A remaining maximum of 0 ends it early (a singular matrix).
LuDecomposition LuDecompose(const Matrix3& a);
// Solves A x = b. A zero pivot meets a non-zero remainder: throws
// std::invalid_argument ("matrix LR solution does not exist!"); a zero
// remainder gives that component 0.
Vector3 LuSolve(const LuDecomposition& lu, const Vector3& b);
// Throws std::invalid_argument ("matrix is not invertable!") when the last
// pivot is 0.
Matrix3 InvertMatrix3(const Matrix3& a);

Matrix3 Multiply(const Matrix3& a, const Matrix3& b);
Vector3 Multiply(const Matrix3& a, const Vector3& v);

// The ICC D50 white.
constexpr Vector3 kD50White{0.9642, 1.0, 0.8249};
// The matrix adapted from white `white` (XYZ, Y = 1) to D50 with the
// Bradford cone response.
Matrix3 AdaptToD50(const Matrix3& rgbToXyz, const Vector3& white);

// XYZ (Y = 1) of chromaticity x, y.
Vector3 XyzOfChromaticity(double x, double y);
// The D50-adapted RGB-to-XYZ matrix of three primaries and a white, given
// as chromaticities; its columns are the red, green and blue endpoints.
Matrix3 RgbToD50Xyz(const std::array<double, 2>& red, const std::array<double, 2>& green,
                    const std::array<double, 2>& blue, const std::array<double, 2>& white);

// Laying one molecule over another: the rotation and translation that minimise the root mean square
// distance of paired points (the quaternion method: the eigenvector of the largest eigenvalue of a
// symmetric 4x4 matrix made of the correlation of the centred points).
#pragma once

#include <array>
#include <vector>

class Molecule;

using Vec3 = std::array<double, 3>;
using Matrix3 = std::array<std::array<double, 3>, 3>;
using Matrix4 = std::array<std::array<double, 4>, 4>;

// Eigenvalues (ascending) and eigenvectors (the columns of `vectors`, in the same order) of a symmetric 4x4
// matrix by cyclic Jacobi rotations; at most `max_sweeps` sweeps, fewer when the off-diagonal part has
// fallen below 1e-12 of the diagonal. The number of sweeps made.
int JacobiEigen4(const Matrix4& matrix, std::array<double, 4>& values, Matrix4& vectors, int max_sweeps);

// The rotation matrix of a unit quaternion (q0 the scalar part).
Matrix3 QuaternionToMatrix(const std::array<double, 4>& q);

// The rotation R that takes the centred points `moved` best onto the centred points `reference` (pairs by
// index, weights w): minimises sum w |reference - R moved|^2.
Matrix3 BestRotation(const std::vector<Vec3>& moved, const std::vector<Vec3>& reference, const std::vector<double>& w,
                     int max_sweeps);

// The most Jacobi sweeps a superposition makes; it stops before when the matrix has converged.
inline constexpr int kSuperposeSweeps = 50;

// Moves the 3D points of `moved` (heavy atoms, hydrogens and free valences) by the rotation and translation
// that lay its heavy atoms and then hydrogens best over those of `reference`, paired by index up to the
// shorter list (free valences take no part). rms: the root mean square distance of the pairs afterwards.
// False, with nothing moved, when either molecule has no 3D points or no pair.
bool SuperposeMolecules(const Molecule& reference, Molecule& moved, double& rms);

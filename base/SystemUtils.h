#pragma once
// The identity of the operator's machine and random numbers from the
// system's secure source.
#include <QString>

#include <cstddef>

// The host name; empty when the system has none.
QString GetComputerNameText();
// The login name of the user running the program; empty when unknown.
QString GetUserNameText();
// User name, "@", computer name: the identity stamped on records.
QString GetUserAtComputer();

// Once per process: seeds the C library's generator with the time. Later
// calls return at once. The secure source needs no set-up.
void InitRandom();
// Fills the buffer from the system's secure random source.
void RandomBytes(void* buffer, std::size_t length);
// oneBased false: a random v scaled as |v| * n / 0x7FFFFFFF rounded to
// nearest, so the result lies in 0..n (n..0 for a negative n). oneBased true:
// 1 + RandomInt(n - 1, false), in 1..n.
int RandomInt(int n, bool oneBased);

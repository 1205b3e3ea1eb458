#pragma once
// GCC's and Clang's 128-bit integers: the double-width products, quotients and sums of 64-bit words.

__extension__ typedef unsigned __int128 UInt128;
__extension__ typedef __int128 Int128;

#pragma once
// Spectrum, tables and work fields of the FFT ocean (Tessendorf). Row index i goes with kz, column j
// with kx; every N x N table is row by row.
#include <complex>
#include <vector>

struct OceanSimulation {
    int N = 0;                                    // grid size, a power of two
    int log2N = 0;                                // smallest n with 2^n >= N
    float L = 0.0f;                               // patch size, world units
    float lambda = 0.0f;                          // choppiness
    std::vector<std::complex<float>> h0;          // initial spectrum
    std::vector<std::complex<float>> h0MirrorConj;// conjugate of h0 at the mirrored cell
    std::vector<float> omega;                     // dispersion, radians per second
    std::vector<float> kx;                        // spatial frequency components, radians per world unit
    std::vector<float> kz;
    std::vector<float> kLength;                   // |k|
    std::vector<std::complex<float>> twiddle;     // N/2 entries
    std::vector<int> bitReverse;                  // N entries
    std::vector<std::complex<float>> A, B, C, D;  // work fields
};

#pragma once
// Cheap whole-image measurements that the optimisers turn into settings: noise, mean
// brightness, sharpness and fine contrast. They read interleaved RGB16 images (rows
// packed) and change nothing. Every measure works on I(x, y), the sum of a pixel's three
// channels, sampled every `step`-th row and column of the whole image; the rows are
// split into bands on the engine's threads, so a result may differ in the last digits
// between thread counts.
//
// Images too small for a measure's divisor give 0, as do a null image and a step below 1
// where a step is taken; the optimisers read 0 as "nothing to correct".

#include <cstdint>

// Ten times the noise sigma (0..1 units of the channel mean): the mean magnitude of the
// 3 x 3 second-difference mask 4 I - 2 (cross) + (diagonals), scaled so that Gaussian
// grey noise of sigma s gives about s.
float MP_EstimateDeNoise(int width, int height, const uint16_t *image, int step);

// Mean brightness 0..1 from every second row and column.
float MP_EstimateGamma(int width, int height, const uint16_t *image);

// Mean magnitude of the 8-neighbour Laplacian, scaled like the noise estimate; the scale
// assumes the sampling step 3 the optimiser passes, whatever `step` is.
float MP_EstimateSharpen(int width, int height, int step, const uint16_t *image);

// Neighbourhood difference over an N x N window: for every offset of the window, the
// root of the summed squared differences to the sample pixel per band, averaged over the
// samples, then 10000 x total / N^2. The focus-stack check passes step 1 and N = 7.
float MP_EstimateSharpenImageCompare(int width, int height, int step, const uint16_t *image, int N);

// Noise-like sigma of a copy reduced to at most `megapixels` million pixels (the full
// image when it is smaller); 0.01 when the engine's scratch buffer cannot be had.
float MP_EstimateContrast(int width, int height, const uint16_t *image, float megapixels);

#pragma once

#include "common/EmbeddedFonts.h"

#include <vector>

// A plug-in's picture generator: it draws the window's pictures from code, with the embedded
// faces, and the shared main (PicturesMain.cpp) writes them as PNG files. Everything is drawn
// from fixed numbers and fixed random seeds, so the same sources always give the same files.
namespace quorbell::art
{
struct Picture
{
    juce::String fileName;
    juce::Image image;
};

// Defined by each plug-in's generator.
std::vector<Picture> drawPictures(const EmbeddedFonts& fonts);
} // namespace quorbell::art

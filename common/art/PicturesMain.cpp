// Usage: <generator> <picture.png>...
//
// Draws the plug-in's pictures and writes each over the file of the same name among the
// arguments. The arguments are the pictures the build compiles in, so a picture drawn but not
// compiled in, or compiled in but not drawn, is an error.

#include "common/art/Pictures.h"

#include <algorithm>
#include <cstdio>

namespace
{
bool writePng(const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream encoded;
    return juce::PNGImageFormat().writeImageToStream(image, encoded) &&
           file.replaceWithData(encoded.getData(), encoded.getDataSize());
}
} // namespace

int main(int argc, char** argv)
{
    juce::Array<juce::File> files;
    for (int i = 1; i < argc; ++i)
        files.add(juce::File::getCurrentWorkingDirectory().getChildFile(argv[i]));

    const quorbell::EmbeddedFonts fonts;
    const auto pictures = quorbell::art::drawPictures(fonts);

    bool ok = (int)pictures.size() == files.size();
    if (!ok)
        std::fprintf(stderr, "%d pictures drawn, %d named\n", (int)pictures.size(), files.size());
    for (const auto& picture : pictures)
    {
        const auto* file =
            std::find_if(files.begin(), files.end(),
                         [&](const juce::File& f) { return f.getFileName() == picture.fileName; });
        if (file == files.end())
        {
            std::fprintf(stderr, "%s is drawn but not among the pictures named\n",
                         picture.fileName.toRawUTF8());
            ok = false;
        }
        else if (!file->getParentDirectory().createDirectory() || !writePng(picture.image, *file))
        {
            std::fprintf(stderr, "cannot write %s\n", file->getFullPathName().toRawUTF8());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

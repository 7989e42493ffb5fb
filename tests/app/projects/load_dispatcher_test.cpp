// What an argument text names: projects and hand-over files by their exact endings, one
// image file, or several image files of one extension split at that extension.

#include "projects/load_dispatcher.h"

#include <gtest/gtest.h>

namespace load_dispatcher_test {

TEST(LoadDispatcher, ArgumentTextsNameProjectsImagesAndSeries)
{
    using K = SLoadRequest;
    const struct {
        const char *text;
        SLoadRequest::EKind kind;
        QStringList paths; // the path, or the series' paths
        bool raw;
    } cases[] = {
        {"", K::eNothing, {}, false},
        // Backslashes are separators; a blank inside one path keeps it whole.
        {"C:\\Bilder\\Urlaub 1.jpg", K::eImage, {"C:/Bilder/Urlaub 1.jpg"}, false},
        // Each path keeps its letter case.
        {"a.JPG b.jpg c.Jpg", K::eSeries, {"a.JPG", "b.jpg", "c.Jpg"}, false},
        {"/p/x y/a.tif /p/x y/b.tif", K::eSeries, {"/p/x y/a.tif", "/p/x y/b.tif"}, false},
        // Mixed endings: the last extension occurs once, so the whole text is one path.
        {"a.jpg b.tif", K::eImage, {"a.jpg b.tif"}, false},
        // The extension that occurs several times splits; the rest is no file of it.
        {"a.jpg b.jpg c.tif", K::eSeries, {"a.jpg", "b.jpg"}, false},
        {"-rawdevelopment x.nef", K::eImage, {"x.nef"}, true},
        {"x.nef -rawdevelopment y.nef", K::eSeries, {"x.nef", "y.nef"}, true},
        {"p.quillmereProject", K::eProject, {"p.quillmereProject"}, false},
        {"D:\\w\\old one.velquinProject", K::eProject, {"D:/w/old one.velquinProject"}, false},
        // Project and hand-over endings count only as written.
        {"p.QUILLMEREPROJECT", K::eNothing, {}, false},
        {"h.lif", K::eHandOver, {"h.lif"}, false},
        {"h.LIF", K::eNothing, {}, false},
        {"/home/pictures", K::eNothing, {}, false},
        {"notes.txt", K::eNothing, {}, false},
        // An extension counts only where it ends a path: ".jpe" is no part of ".jpeg",
        // ".tif" none of ".tif32", and a folder named like a picture does not split.
        {"a.jpeg b.jpeg", K::eSeries, {"a.jpeg", "b.jpeg"}, false},
        {"a.tif32 b.tif32", K::eSeries, {"a.tif32", "b.tif32"}, false},
        {"/shots.jpg/a.jpg", K::eImage, {"/shots.jpg/a.jpg"}, false},
        {"/shots.jpg/a.jpg /shots.jpg/b.jpg", K::eSeries, {"/shots.jpg/a.jpg", "/shots.jpg/b.jpg"}, false},
        // Letters whose lower case is longer do not shift the split.
        {"\u0130a.png \u0130b.png", K::eSeries, {"\u0130a.png", "\u0130b.png"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const SLoadRequest request = ParseArgumentText(QString::fromUtf8(c.text));
        EXPECT_EQ(request.kind, c.kind);
        EXPECT_EQ(request.rawDevelopment, c.raw);
        if (c.kind == K::eSeries)
            EXPECT_EQ(request.paths, c.paths);
        else
            EXPECT_EQ(request.path, c.paths.value(0));
    }
    EXPECT_EQ(ParseArgumentText(QStringLiteral("a.PPM")).extension, QStringLiteral(".ppm"));
    EXPECT_EQ(RecognisedImageExtensions().size(), 44);
}

} // namespace load_dispatcher_test

// The painter's mask and image buffers: the five pixel tasks on small asymmetric
// buffers, tasks refused without touching the destination, clear policies, and the
// image container keeping its pictures aligned through crops and rotations.

#include "selectivepainter/painter_buffers.h"

#include "foundation/Helper/exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace painter_buffers_test
{

// A mask of the given size holding the values.
void FillMask(TSePa_MaskBuffer &mask, QSize size, const std::vector<quint16> &values, bool occupied = true)
{
    // The size has to cover at least as many pixels as there are values, since the loop below
    // writes without a bounds check.
    mask.Create(size, Helper::eCP_ON_CREATE);
    quint16 *data = mask.HandleClearPolicy();
    for (size_t i = 0; i < values.size(); ++i)
        data[i] = values[i];
    // Creating a buffer and writing pixels does not mark it as occupied here; the mark is set by
    // hand, and tests that need an unmarked buffer pass false.
    mask.GetParam()->bOccupied = occupied;
}

std::vector<quint16> Pixels(TSePa_MaskBuffer &mask)
{
    // Reading goes through HandleClearPolicy, so a buffer due to be zeroed on first use is zeroed
    // before it is copied. A null pointer, as from a buffer without data, becomes an empty vector.
    const quint16 *data = mask.HandleClearPolicy();
    return data ? std::vector<quint16>(data, data + mask.Width() * mask.Height()) : std::vector<quint16>();
}

// Every element of an image buffer.
std::vector<quint16> Elements(TSePa_ImageBuffer &image)
{
    // An image pixel takes three elements, so a 3 x 2 picture yields 18 numbers, where a mask of
    // that size yields 6.
    const quint16 *data = image.HandleClearPolicy();
    return data ? std::vector<quint16>(data, data + image.Width() * image.Height() * 3) : std::vector<quint16>();
}

// Pixel i of a picture: (i, 100 + i, 200 + i), so that channels and positions both show.
void FillImage(TSePa_ImageBuffer &image, QSize size)
{
    // The image must already have been created with at least this size, since nothing is allocated
    // here. Index 0 becomes (1, 101, 201) and index 5 becomes (6, 106, 206), so the first channel
    // equals the mask values 1 to 6 used for the same tasks.
    quint16 *data = image.HandleClearPolicy();
    for (int i = 0; i < size.width() * size.height(); ++i) {
        data[i * 3] = quint16(i + 1);
        data[i * 3 + 1] = quint16(101 + i);
        data[i * 3 + 2] = quint16(201 + i);
    }
    image.GetParam()->bOccupied = true;
}

// The picture above after a task: pixel value v becomes (v, v + 100, v + 200).
std::vector<quint16> Expand(const std::vector<quint16> &values)
{
    // The values {2, 3} turn into 2, 102, 202, 3, 103, 203, so one list of expected mask pixels
    // also serves for the image buffers.
    std::vector<quint16> out;
    for (quint16 v : values)
        out.insert(out.end(), {v, quint16(v + 100), quint16(v + 200)});
    return out;
}

// Counts places where the text occurs, not whole lines: a match inside a longer line counts too.
// The search resumes one character after the start of the last match, so overlapping matches would
// be counted as well.
int CountLines(const std::string &text, const std::string &line)
{
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

// The 3 x 2 source (1 2 3 / 4 5 6) in every task.
struct STaskCase {
    const char *name;
    int task;
    // Used by the crops only; the other tasks are given an empty rectangle. Both corners belong to
    // it, so (1, 0) to (2, 1) covers 2 x 2 pixels.
    QRect rectangle;
    // The size the destination must have before the task starts. For the rotations width and
    // height are swapped, 3 x 2 becoming 2 x 3.
    QSize size;
    std::vector<quint16> expected;
};

const std::vector<STaskCase> &TaskCases()
{
    // The expected lists read row by row in the destination's size. Rotating left makes the right
    // column (3 6) the top row, giving 3 6 / 2 5 / 1 4. Rotating right makes the left column, read
    // from the bottom, the top row, giving 4 1 / 5 2 / 6 3. Because 3 x 2 is not square and its
    // values all differ, swapped axes or a wrong direction would show.
    static const std::vector<STaskCase> cases = {
        {"crop right columns", eSePa_TASK_CROP, QRect(QPoint(1, 0), QPoint(2, 1)), QSize(2, 2), {2, 3, 5, 6}},
        {"crop bottom row", eSePa_TASK_CROP, QRect(QPoint(0, 1), QPoint(2, 1)), QSize(3, 1), {4, 5, 6}},
        {"crop one pixel", eSePa_TASK_CROP, QRect(QPoint(1, 1), QPoint(1, 1)), QSize(1, 1), {5}},
        {"mirror", eSePa_TASK_MIRROR, QRect(), QSize(3, 2), {3, 2, 1, 6, 5, 4}},
        {"flip", eSePa_TASK_FLIP, QRect(), QSize(3, 2), {4, 5, 6, 1, 2, 3}},
        {"rotate left", eSePa_TASK_ROTATE_LEFT, QRect(), QSize(2, 3), {3, 6, 2, 5, 1, 4}},
        {"rotate right", eSePa_TASK_ROTATE_RIGHT, QRect(), QSize(2, 3), {4, 1, 5, 2, 6, 3}},
    };
    return cases;
}

TEST(SePaBuffer, EachTaskMovesMaskAndImagePixelsToTheirPlaces)
{
    // The buffers report to standard output while they work. The text is captured to keep the test
    // log short and is thrown away at the end.
    testing::internal::CaptureStdout();
    for (const STaskCase &c : TaskCases()) {
        SCOPED_TRACE(c.name);
        TSePa_MaskBuffer mask, maskResult;
        FillMask(mask, QSize(3, 2), {1, 2, 3, 4, 5, 6});
        // The task does not size its destination, so it has to be created to fit beforehand; a
        // destination of the wrong size is refused.
        maskResult.Create(c.size, Helper::eCP_ON_CREATE);
        ASSERT_TRUE(mask.tPerformTask(c.task, c.rectangle, maskResult));
        EXPECT_EQ(Pixels(maskResult), c.expected);
        EXPECT_EQ(Pixels(mask), (std::vector<quint16>{1, 2, 3, 4, 5, 6})) << "the source stays";

        TSePa_ImageBuffer image, imageResult;
        image.Create(QSize(3, 2), Helper::eCP_ON_CREATE);
        FillImage(image, QSize(3, 2));
        imageResult.Create(c.size, Helper::eCP_ON_CREATE);
        ASSERT_TRUE(image.tPerformTask(c.task, c.rectangle, imageResult));
        EXPECT_EQ(Elements(imageResult), Expand(c.expected));
    }
    testing::internal::GetCapturedStdout();
}

TEST(SePaBuffer, RefusedTaskLeavesTheDestinationUntouched)
{
    struct SRefusal {
        const char *name;
        int task;
        QRect rectangle;
        QSize destination;
        bool emptySource;
    };
    // The four crops that leave the source have a rectangle of 2 x 2 and a destination of 2 x 2,
    // so only the position can cause their refusal. The first row is the reverse: the rectangle
    // lies inside the source but does not match the 3 x 2 destination.
    const SRefusal refusals[] = {
        {"crop into the wrong size", eSePa_TASK_CROP, QRect(QPoint(0, 0), QPoint(1, 1)), QSize(3, 2), false},
        {"crop starting left of the source", eSePa_TASK_CROP, QRect(QPoint(-1, 0), QPoint(0, 1)), QSize(2, 2), false},
        {"crop starting above the source", eSePa_TASK_CROP, QRect(QPoint(0, -1), QPoint(1, 0)), QSize(2, 2), false},
        {"crop past the right edge", eSePa_TASK_CROP, QRect(QPoint(2, 0), QPoint(3, 1)), QSize(2, 2), false},
        {"crop past the bottom", eSePa_TASK_CROP, QRect(QPoint(0, 1), QPoint(1, 2)), QSize(2, 2), false},
        {"mirror into a turned size", eSePa_TASK_MIRROR, QRect(), QSize(2, 3), false},
        {"flip into a smaller size", eSePa_TASK_FLIP, QRect(), QSize(3, 1), false},
        {"rotate left into the same size", eSePa_TASK_ROTATE_LEFT, QRect(), QSize(3, 2), false},
        {"rotate right into the same size", eSePa_TASK_ROTATE_RIGHT, QRect(), QSize(3, 2), false},
        {"rotate left of an empty source", eSePa_TASK_ROTATE_LEFT, QRect(), QSize(2, 3), true},
        {"mirror of an empty source", eSePa_TASK_MIRROR, QRect(), QSize(3, 2), true},
        {"unknown task", 5, QRect(), QSize(3, 2), false},
        {"negative task", -1, QRect(), QSize(3, 2), false},
    };
    testing::internal::CaptureStdout();
    for (const SRefusal &r : refusals) {
        SCOPED_TRACE(r.name);
        TSePa_MaskBuffer source, destination;
        if (!r.emptySource)
            FillMask(source, QSize(3, 2), {1, 2, 3, 4, 5, 6});
        // 77 does not occur in the source, so a single pixel written before the refusal would show
        // in the comparison.
        const std::vector<quint16> before(size_t(r.destination.width() * r.destination.height()), 77);
        FillMask(destination, r.destination, before, false);
        EXPECT_FALSE(source.tPerformTask(r.task, r.rectangle, destination));
        EXPECT_EQ(destination.Size(), r.destination);
        EXPECT_EQ(Pixels(destination), before);
    }
    testing::internal::GetCapturedStdout();
}

TEST(SePaBuffer, FirstUseDestinationIsZeroedOnceAndResizeKeepsPolicyAndParameter)
{
    TSePa_MaskBuffer source, destination;
    testing::internal::CaptureStdout();
    FillMask(source, QSize(3, 2), {1, 2, 3, 4, 5, 6});
    destination.Create(QSize(3, 2), Helper::eCP_ON_FIRST_USE);
    // The first task has the destination zeroed under its first-use policy and the second must not
    // zero it again, which is why the message is counted once for two tasks.
    ASSERT_TRUE(source.tMirror(destination));
    ASSERT_TRUE(source.tFlip(destination));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(CountLines(log, "CGrowingBuffer::HandleClearPolicy() -> Not cleard yet -> Clearing..."), 1);
    // The flip overwrote the mirrored pixels completely, so only its result is left.
    EXPECT_EQ(Pixels(destination), (std::vector<quint16>{4, 5, 6, 1, 2, 3}));

    // A resize throws the pixels away but keeps what the buffer is.
    destination.GetParam()->bOccupied = true;
    // Two marks are set before the resize, so the checks after it can tell a kept parameter from a
    // fresh one.
    destination.GetParam()->bActive = true;
    testing::internal::CaptureStdout();
    destination.tResize(QSize(2, 4));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("CSePa_Buffer::tResize()"), std::string::npos);
    EXPECT_EQ(destination.Size(), QSize(2, 4));
    EXPECT_EQ(destination.ClearPolicy(), Helper::eCP_ON_FIRST_USE);
    // The policy stays but the buffer counts as not cleared, so the next access through
    // HandleClearPolicy zeroes the new memory. The read at the end relies on this and finds 2 * 4
    // = 8 zeros.
    EXPECT_FALSE(destination.IsCleared());
    EXPECT_TRUE(destination.GetParam()->bOccupied);
    EXPECT_TRUE(destination.GetParam()->bActive);
    testing::internal::CaptureStdout();
    EXPECT_EQ(Pixels(destination), std::vector<quint16>(8, 0));
    testing::internal::GetCapturedStdout();
}

// Type 0 with index -1 is the state before a container takes the buffer over; tCreateImages later
// puts a type and a slot number there. A new buffer has a clear policy even though it holds no
// memory yet.
TEST(SePaBuffer, NewBufferIsEmptyShownAndUnassigned)
{
    TSePa_ImageBuffer image;
    EXPECT_EQ(image.Size(), QSize(0, 0));
    EXPECT_EQ(image.ClearPolicy(), Helper::eCP_ON_CREATE);
    EXPECT_TRUE(image.bTranslucent);
    EXPECT_EQ(image.GetParam()->iType, 0);
    EXPECT_EQ(image.GetParam()->iIndex, -1);
    EXPECT_FALSE(image.HasData());
}

// Gives a test a container of 3 x 2 pictures in two different states: image 0 is occupied and
// filled with distinct pixels, image 1 has pixels but no occupied mark. Plain TEST cases cannot
// use this name, because GoogleTest does not let TEST and TEST_F share a suite.
class SePaImageContainer : public testing::Test
{
protected:
    void SetUp() override
    {
        // Output stays captured until TearDown. GoogleTest allows one capture of standard output
        // at a time, so a test built on this fixture must not start its own.
        testing::internal::CaptureStdout();
        m_Images.tCreateImages(QSize(3, 2));
        FillImage(m_Images.GetImage(0), QSize(3, 2));
        // Image 1 holds pixels but no picture of the user's.
        quint16 *data = m_Images.GetImage(1).HandleClearPolicy();
        // The 18 elements are 3 * 2 pixels with three channels. The value 9 is not zero, so a
        // buffer that was cleared or recreated can be told from one left alone.
        std::fill(data, data + 18, quint16(9));
    }
    void TearDown() override { testing::internal::GetCapturedStdout(); }

    CSePa_ImageContainer m_Images;
};

TEST(SePaImageContainerTasks, TasksTransformOccupiedImagesAndResizeTheRest)
{
    testing::internal::CaptureStdout();
    struct SContainerCase {
        const char *name;
        std::function<void(CSePa_ImageContainer &)> run;
        QSize size;
        std::vector<quint16> expected;
    };
    // Crop takes right and bottom as the first column and row outside the result: (1, 0, 3, 2)
    // keeps columns 1 and 2 and rows 0 and 1. The buffer task names the same area by its last
    // pixel, as (1, 0) to (2, 1).
    const SContainerCase cases[] = {
        {"crop", [](CSePa_ImageContainer &c) { c.Crop(1, 0, 3, 2); }, QSize(2, 2), {2, 3, 5, 6}},
        {"mirror", [](CSePa_ImageContainer &c) { c.Mirror(); }, QSize(3, 2), {3, 2, 1, 6, 5, 4}},
        {"flip", [](CSePa_ImageContainer &c) { c.Flip(); }, QSize(3, 2), {4, 5, 6, 1, 2, 3}},
        {"rotate left", [](CSePa_ImageContainer &c) { c.RotateLeft(); }, QSize(2, 3), {3, 6, 2, 5, 1, 4}},
        {"rotate right", [](CSePa_ImageContainer &c) { c.RotateRight(); }, QSize(2, 3), {4, 1, 5, 2, 6, 3}},
    };
    for (const SContainerCase &c : cases) {
        SCOPED_TRACE(c.name);
        CSePa_ImageContainer images;
        images.tCreateImages(QSize(3, 2));
        FillImage(images.GetImage(0), QSize(3, 2));
        // The nines go in without setting the occupied mark, so the container has to treat this
        // image as one without a picture although memory is there.
        quint16 *unoccupied = images.GetImage(1).HandleClearPolicy();
        std::fill(unoccupied, unoccupied + 18, quint16(9));

        c.run(images);
        EXPECT_EQ(images.Size(), c.size);
        EXPECT_EQ(Elements(images.GetImage(0)), Expand(c.expected));
        EXPECT_TRUE(images.GetImage(0).GetParam()->bOccupied);
        EXPECT_EQ(images.GetImage(1).Size(), c.size);
        // An image without the mark is only brought to the new size, and its pixels read as zero
        // afterwards: 2 * 2 * 3 = 12 zeros after the crop. This holds for mirror and flip too,
        // where the size does not change.
        EXPECT_EQ(Elements(images.GetImage(1)), std::vector<quint16>(size_t(c.size.width() * c.size.height() * 3), 0))
            << "an unoccupied image loses its former pixels";
        // The checkerboard follows the size and shows its pattern, not stale memory.
        TSePa_ImageBuffer fresh;
        // The reference buffer is created without clearing, so the comparison relies on
        // SetCheckerboard writing every element itself.
        fresh.Create(c.size, Helper::eCP_NO_CLEAR);
        fresh.SetCheckerboard();
        EXPECT_EQ(Elements(images.GetBackground()), Elements(fresh));
    }
    testing::internal::GetCapturedStdout();
}

TEST(SePaBuffer, CopiesOnlyBetweenBuffersOfTheSameElementCount)
{
    const struct {
        const char *what;
        QSize destination;
        QSize source;
        bool copied;
    } cases[] = {
        {"same size", QSize(3, 2), QSize(3, 2), true},
        {"rotated scratch", QSize(2, 3), QSize(3, 2), true},
        {"other resolution", QSize(2, 2), QSize(3, 2), false},
        {"source without data", QSize(3, 2), QSize(0, 0), false},
        {"destination without data", QSize(0, 0), QSize(3, 2), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TSePa_MaskBuffer source;
        TSePa_MaskBuffer destination;
        std::vector<quint16> sourceValues;
        // A case with an empty size skips Create altogether, so it tests a buffer that has never
        // had data.
        if (!c.source.isEmpty()) {
            source.Create(c.source, Helper::eCP_ON_CREATE);
            quint16 *data = source.GetDataAccess();
            for (int i = 0; i < c.source.width() * c.source.height(); ++i)
                sourceValues.push_back(data[i] = quint16(i + 1));
        }
        if (!c.destination.isEmpty()) {
            destination.Create(c.destination, Helper::eCP_ON_CREATE);
            // The source counts from 1 to 6 at most, so 9 marks destination pixels that were not
            // overwritten.
            std::fill_n(destination.GetDataAccess(), c.destination.width() * c.destination.height(), quint16(9));
        }
        const std::vector<quint16> before = Pixels(destination);
        EXPECT_EQ(destination.CopyPixels(source), c.copied);
        // The element count decides, not the shape. A 3 x 2 source goes into a 2 x 3 destination
        // as 1 to 6 in the same running order, without being turned. A refused copy leaves the
        // destination as it was.
        EXPECT_EQ(Pixels(destination), c.copied ? sourceValues : before);
    }
}

TEST(SePaBuffer, InvertMarksOccupiedAndTwiceRestores)
{
    TSePa_MaskBuffer mask;
    mask.Invert();
    EXPECT_TRUE(mask.GetParam()->bOccupied) << "a buffer without data is only marked";
    // Without this the mark set by the first Invert could still be there, and the later check
    // would pass whatever the second call did.
    mask.GetParam()->Reset();
    mask.Create(QSize(2, 1), Helper::eCP_ON_CREATE);
    quint16 *data = mask.GetDataAccess();
    data[0] = 0;
    data[1] = 1234;
    mask.Invert();
    // Each value v becomes 65535 - v, so 0 gives 65535 and 1234 gives 64301. Doing it again leads
    // back to the start, because 65535 - (65535 - v) is v.
    EXPECT_EQ(Pixels(mask), (std::vector<quint16>{65535, 64301}));
    EXPECT_TRUE(mask.GetParam()->bOccupied);
    mask.Invert();
    EXPECT_EQ(Pixels(mask), (std::vector<quint16>{0, 1234}));
}

TEST(SePaImageContainerTasks, AnIndexTransformsOneCompositeImageAndTheBackground)
{
    testing::internal::CaptureStdout();
    CSePa_ImageContainer images;
    images.tCreateImages(QSize(3, 2));
    FillImage(images.GetImage(0), QSize(3, 2));
    // Images 0 and 3 get the same pixels, so after the call a difference between them can only
    // come from the index.
    FillImage(images.GetImage(3), QSize(3, 2));
    // Given an index, the task leaves the other occupied images alone, whereas the call without
    // one transforms them too. A mirror keeps the size, so the slots still match afterwards.
    images.Mirror(3);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CSePa_ImageContainer::tPerformMirror()"), std::string::npos);
    EXPECT_EQ(Elements(images.GetImage(3)), Expand({3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(Elements(images.GetImage(0)), Expand({1, 2, 3, 4, 5, 6}));
}

TEST(SePaImageContainerLife, LookupsOutsideTheSlotsHandOutTheEmptiedSpare)
{
    testing::internal::CaptureStdout();
    CSePa_ImageContainer images;
    // Not created: the spare for every slot and for the background.
    TSePa_ImageBuffer &spare = images.GetImage(0);
    EXPECT_EQ(&images.GetBackground(), &spare);
    images.tCreateImages(QSize(4, 2));
    EXPECT_NE(&images.GetImage(7), &spare);
    EXPECT_EQ(images.GetBackground().Size(), QSize(4, 2));
    // The slots run from 0 to 7, so -1 and 8 lie just outside on either side.
    for (int slot : {-1, 8, 100}) {
        SCOPED_TRACE(slot);
        // The spare is given pixels and an occupied mark before the lookup, so finding it empty
        // afterwards proves that the lookup itself cleared it. Whatever a caller puts into the
        // spare is thus gone at the next lookup outside the slots.
        spare.Create(QSize(2, 2), Helper::eCP_ON_CREATE);
        spare.GetParam()->bOccupied = true;
        EXPECT_EQ(&images.GetImage(slot), &spare);
        EXPECT_EQ(spare.ElementCount(), 0u);
        EXPECT_EQ(spare.Size(), QSize(0, 0));
        EXPECT_EQ(spare.GetDataAccess(), nullptr);
        EXPECT_FALSE(spare.GetParam()->bOccupied);
    }
    testing::internal::GetCapturedStdout();
}

TEST_F(SePaImageContainer, RefusedCropChangesNothing)
{
    struct SCrop {
        int left, top, right, bottom;
    };
    // Right and bottom may equal the width and height but not exceed them, so (0, 0, 3, 2) would
    // be the whole picture. Each row breaks the rule in one place, with at least one pixel of
    // width and height required.
    const SCrop refused[] = {
        {1, 0, 1, 2},  // right = left
        {0, 1, 3, 1},  // bottom = top
        {2, 0, 1, 2},  // reversed
        {-1, 0, 2, 2}, // left of the picture
        {0, -1, 2, 2}, // above it
        {1, 0, 4, 2},  // past the right edge
        {0, 0, 3, 3},  // past the bottom
    };
    const std::vector<quint16> before = Elements(m_Images.GetImage(0));
    for (const SCrop &r : refused) {
        SCOPED_TRACE(testing::Message() << r.left << "," << r.top << "," << r.right << "," << r.bottom);
        // The limits have to be checked before any buffer is touched, or the pictures could end up
        // with different sizes.
        EXPECT_THROW(m_Images.Crop(r.left, r.top, r.right, r.bottom), Helper::CExceptionInvalidParameter);
        EXPECT_EQ(m_Images.Size(), QSize(3, 2));
        EXPECT_EQ(Elements(m_Images.GetImage(0)), before);
        // A crop that went through would have zeroed this unoccupied image, so the nines show that
        // the refusal came before the resizing.
        EXPECT_EQ(Elements(m_Images.GetImage(1)), std::vector<quint16>(18, 9));
    }
}

TEST(SePaImageContainerLife, UncreatedContainerDoesNothingAndRefusesToStart)
{
    CSePa_ImageContainer images;
    testing::internal::CaptureStdout();
    // With no images the call returns silently instead of throwing, although this area does not
    // fit a size of 0 x 0. The check for created images therefore comes before the one for the
    // limits.
    images.Crop(0, 0, 2, 2);
    images.RotateLeft();
    images.RotateRight();
    images.Mirror();
    images.Flip();
    images.Destroy();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(images.Size(), QSize(0, 0));

    // A try block is used instead of EXPECT_THROW because the message of the exception is checked
    // as well.
    try {
        images.Init();
        FAIL() << "a start without images must throw";
    } catch (const CSePa_ExceptionImagesNotAvailable &e) {
        EXPECT_STREQ(e.what(), "Images are not available");
    }
    EXPECT_FALSE(images.IsInitialized());
    EXPECT_STREQ(CSePa_ExceptionMasksNotAvailable().what(), "Masks are not available");

    TSePa_ImageBuffer &placeholder = images.GetBackground();
    EXPECT_FALSE(placeholder.HasData());
    EXPECT_EQ(placeholder.Size(), QSize(0, 0));
    // One side of zero is enough for a refusal, even when the other is positive.
    EXPECT_THROW(images.tCreateImages(QSize(0, 5)), Helper::CExceptionInvalidParameter);
}

TEST(SePaImageContainerLife, CreationStartDestructionAndTheirReports)
{
    CSePa_ImageContainer images;
    testing::internal::CaptureStdout();
    images.tCreateImages(QSize(4, 2));
    std::string log = testing::internal::GetCapturedStdout();
    // The nine buffers are the eight image slots and the background. At 4 x 2 pixels with three
    // 16-bit channels each takes 48 bytes, so the total of 432 bytes is reported as 0 MB.
    EXPECT_NE(log.find("CSePa_BufferContainer::SetCreated() -> 9 Buffer created (4/2 = 0 MB)."), std::string::npos);
    // With this policy an image is zeroed when it is first accessed, not when the container
    // creates it.
    EXPECT_EQ(images.GetImage(3).ClearPolicy(), Helper::eCP_ON_FIRST_USE);
    EXPECT_EQ(images.GetImage(3).GetParam()->iType, 19);
    EXPECT_EQ(images.GetImage(3).GetParam()->iIndex, 3);
    images.Init();
    EXPECT_TRUE(images.IsInitialized());

    // The same size keeps every buffer and its pixels.
    FillImage(images.GetImage(0), QSize(4, 2));
    testing::internal::CaptureStdout();
    images.tCreateImages(QSize(4, 2));
    log = testing::internal::GetCapturedStdout();
    // Each of the nine buffers is compared with the requested size and found valid, so none is
    // created anew.
    EXPECT_EQ(CountLines(log, "Requested size: ( 4 / 2 ) -> Valid"), 9);
    // Element 3 is the first channel of the second pixel, which FillImage set to 2; a recreated
    // buffer would read 0 here.
    EXPECT_EQ(Elements(images.GetImage(0))[3], 2);
    EXPECT_TRUE(images.GetImage(0).GetParam()->bOccupied);

    testing::internal::CaptureStdout();
    images.Destroy();
    log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("CSePa_BufferContainer< T_BUFFER >::CommitDestroy() -> 9 Buffer destroyed (0 MB)."),
              std::string::npos);
    EXPECT_FALSE(images.IsCreated());
    EXPECT_FALSE(images.GetImage(0).GetParam()->bOccupied);
    EXPECT_FALSE(images.GetImage(0).HasData());
    // Destroy takes the container back to where Init refuses, so tCreateImages has to run before a
    // new start.
    EXPECT_THROW(images.Init(), CSePa_ExceptionImagesNotAvailable);
}

TEST(SePaImageContainerLife, BufferValidityComparesSizesOnly)
{
    TSePa_ImageBuffer empty, sized;
    sized.Create(QSize(5, 3), Helper::eCP_ON_FIRST_USE);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(CSePa_ImageContainer::IsBufferValid(empty, QSize(0, 0)));
    EXPECT_TRUE(CSePa_ImageContainer::IsBufferValid(sized, QSize(5, 3)));
    // Both sizes hold 15 pixels, yet the buffer is invalid because width and height are compared
    // separately. CopyPixels is looser and goes by the element count. Neither missing data nor a
    // pending clear matters here: an empty buffer is valid for 0 x 0.
    EXPECT_FALSE(CSePa_ImageContainer::IsBufferValid(sized, QSize(3, 5)));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("IsBufferValid() -> Buffer size ( 0 / 0 ) - Requested size: ( 0 / 0 ) -> Valid"),
              std::string::npos);
    EXPECT_NE(log.find("Buffer size ( 5 / 3 ) - Requested size: ( 3 / 5 ) -> Invalid"), std::string::npos);
}

} // namespace painter_buffers_test

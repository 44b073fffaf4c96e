// Every scene on a phone-shaped screen in fill: the design space must be what
// letterbox shows there, to the pixel, and the rest of the screen the scene's
// own background carried on, never the bare black of a letterbox border.
#include <cstring>
#include <functional>
#include <string>

#include "common/SceneRegistry.h"
#include "fw/image.h"
#include "fw/render_backend.h"
#include "game_fixture.h"

using namespace fw;

namespace {

constexpr int kPhoneW = 1080, kPhoneH = 2340;

class FillFitTest : public GameFixture {
protected:
    // The scene `name` started afresh, after `seconds`, in a w x h frame.
    Image shot(const std::string& name, int w, int h, FitPolicy fit, double seconds,
               const std::function<void()>& prepare = {}) {
        TearDown();
        SetUp();
        if (prepare) prepare();
        director().setFrameSize(w, h);
        director().setFitPolicy(fit);
        AppDelegate app(name);
        director().setApplication(&app);
        app.applicationDidFinishLaunching();
        this->seconds(seconds);
        Image frame;
        director().drawScene(frame);
        director().setApplication(&app_);
        return frame;
    }
};

TEST_F(FillFitTest, EveryScenesDesignSpaceIsTheLetterboxViewAndTheRestIsItsBackground) {
    const PixelClip area = fitInside(kPhoneW, kPhoneH, kDesignSize);
    ASSERT_EQ(area, (PixelClip{0, 450, 1080, 1890}));
    for (const std::string& name : SceneRegistry::shared().names()) {
        SCOPED_TRACE(name);
        const Image boxed = shot(name, area.x1 - area.x0, area.y1 - area.y0, FitPolicy::Exact, 1.5);
        const Image filled = shot(name, kPhoneW, kPhoneH, FitPolicy::Fill, 1.5);
        ASSERT_EQ(filled.width, kPhoneW);
        ASSERT_EQ(filled.height, kPhoneH);

        long differing = 0, black = 0;
        int firstX = -1, firstY = -1;
        for (int y = 0; y < kPhoneH; ++y) {
            const std::uint8_t* row = filled.row(y);
            for (int x = 0; x < kPhoneW; ++x) {
                const std::uint8_t* p = row + x * 4;
                const bool inside = x >= area.x0 && x < area.x1 && y >= area.y0 && y < area.y1;
                if (!inside) {
                    black += p[0] == 0 && p[1] == 0 && p[2] == 0;
                } else if (std::memcmp(p, boxed.row(y - area.y0) + (x - area.x0) * 4, 4) != 0) {
                    if (differing++ == 0) firstX = x, firstY = y;
                }
            }
        }
        EXPECT_EQ(differing, 0) << "pixels of the design space unlike letterbox's, the first at (" << firstX << ", "
                                << firstY << ")";
        EXPECT_EQ(black, 0) << "pixels outside the design space left black";
    }
}

// A saved picture has no bleed of its own: the studio's paper goes round it.
TEST_F(FillFitTest, TheStudioOverASavedPictureIsFramedByItsPaper) {
    const PixelClip area = fitInside(kPhoneW, kPhoneH, kDesignSize);
    const Image filled = shot("Design", kPhoneW, kPhoneH, FitPolicy::Fill, 1.5, [this] {
        Image saved(768, 1024);
        for (std::size_t i = 0; i < saved.pixels.size(); i += 4) saved.pixels[i] = saved.pixels[i + 3] = 255;
        ASSERT_TRUE(savePngFile((dataDir_ / "Image_Save.png").string(), saved, false));
    });
    long black = 0, red = 0;
    for (int y = 0; y < kPhoneH; ++y)
        for (int x = 0; x < kPhoneW; ++x) {
            const std::uint8_t* p = filled.row(y) + x * 4;
            if (y >= area.y0 && y < area.y1) {
                red += p[0] == 255 && p[1] == 0 && p[2] == 0;
                continue;
            }
            black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        }
    EXPECT_GT(red, 0) << "the saved picture is not shown";
    EXPECT_EQ(black, 0) << "pixels outside the design space left black";
}

}  // namespace

#include <gtest/gtest.h>
#include "engine/scene/FontCache.h"
#include "engine/scene/widget_test_support.h"
#include <SDL_image.h>
namespace engine {
TEST(TmpHint, Shot) {
    widget_test::HeadlessCanvas c(10, 10);
    int modes[] = {TTF_HINTING_NORMAL, TTF_HINTING_LIGHT, TTF_HINTING_MONO, TTF_HINTING_NONE, TTF_HINTING_LIGHT_SUBPIXEL};
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 300, 150, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(out, nullptr, 0xFFFFFFFF);
    for (int i = 0; i < 5; ++i) {
        TTF_Font* f = FontCache::shared().get(widget_test::test_font(), 18, FontWeight::Regular, false);
        TTF_SetFontHinting(f, modes[i]);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, "password and the TD 请输入", SDL_Color{0,0,0,255});
        SDL_Rect r{2, 2 + 28 * i, s->w, s->h};
        SDL_BlitSurface(s, nullptr, out, &r);
        SDL_FreeSurface(s);
    }
    IMG_SavePNG(out, "/tmp/hint.png");
}
}

#pragma once
// Where the 640 x 480 logical picture lands in the back buffer, the default
// window size, and the border rectangles around the picture. Pure arithmetic,
// shared by every mode that presents the logical picture.
#include <array>
#include <utility>

namespace velk {

inline constexpr int kPictureWidth = 640;
inline constexpr int kPictureHeight = 480;

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectF&) const = default;
};

struct RectI {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const RectI&) const = default;
};

// The centred rectangle of a picture of w x h in a back buffer of W x H. With
// `integer` the scale snaps to a whole factor when that stays close to the
// free scale; the picture may then overshoot the buffer by up to 10 % and is
// cropped (x, y negative).
RectF presentedRect(float backWidth, float backHeight, bool integer, float pictureWidth = kPictureWidth,
                    float pictureHeight = kPictureHeight);

// The largest whole multiple of 640 x 480 whose window (client plus frame)
// fits the work area; never less than 640 x 480.
std::pair<int, int> defaultWindowSize(int workWidth, int workHeight, int frameWidth, int frameHeight);

// Left, right, top and bottom border around the rounded presented rectangle;
// empty ones are left out. Returns how many were filled.
int borderRectangles(const RectF& rect, int backWidth, int backHeight, std::array<RectI, 4>& out);

}  // namespace velk

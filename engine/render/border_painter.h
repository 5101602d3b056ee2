#pragma once
// Paints the borders around the presented picture: the picture itself,
// shrunk, blurred and darkened, stretched over the whole back buffer, or plain
// black. Owned by a mode, which releases it before device resets.
#include "engine/render/com_ptr.h"
#include "engine/render/presentation.h"

#include <d3d9.h>

namespace velk {

class BorderPainter {
public:
    void paint(IDirect3DDevice9* device, const RectF& rect, int backWidth, int backHeight, bool blur);
    void release();
    bool failed() const { return failed_; }

private:
    bool makeTargets(IDirect3DDevice9* device);
    bool drawBlurred(IDirect3DDevice9* device, const RectF& rect, int backWidth, int backHeight,
                     const std::array<RectI, 4>& borders, int count);

    ComPtr<IDirect3DTexture9> large_;   // 160 x 120
    ComPtr<IDirect3DSurface9> largeSurface_;
    ComPtr<IDirect3DTexture9> small_;   // 32 x 24
    ComPtr<IDirect3DSurface9> smallSurface_;
    bool failed_ = false;
};

}  // namespace velk

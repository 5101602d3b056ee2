/*
 * Fills the bars that the picture leaves free on the back buffer, either with a blurred, darkened
 * copy of the picture or with black. The blur comes from shrinking: the picture is copied from the
 * back buffer into a 160 x 120 target, then into a 32 x 24 one, and the small one is magnified
 * with linear filtering. It therefore needs the finished picture in the back buffer and an open
 * scene. Whenever a blur step fails, the black fill takes over, so the bars never keep old
 * contents.
 */
#include "engine/render/border_painter.h"

#include "common/log.h"

#include <algorithm>
#include <cmath>

namespace velk {
namespace {

struct BorderVertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
// The flags must describe BorderVertex field by field; XYZRHW marks positions already in pixels,
// which skip the transforms.
constexpr DWORD kBorderFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
// Multiplied with the texture, 0x60 / 0xff leaves about 38 percent of the brightness.
constexpr D3DCOLOR kDarkened = 0xff606060;

}  // namespace

// The targets live in the default pool, and a device reset fails while they exist. failed_ stays
// as it is, so a painter that could not create them remains black after a reset too.
void BorderPainter::release() {
    largeSurface_.reset();
    large_.reset();
    smallSurface_.reset();
    small_.reset();
}

bool BorderPainter::makeTargets(IDirect3DDevice9* device) {
    if (large_ && small_) return true;
    const bool made =
        SUCCEEDED(device->CreateTexture(160, 120, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                        large_.put(), nullptr)) &&
        SUCCEEDED(large_->GetSurfaceLevel(0, largeSurface_.put())) &&
        SUCCEEDED(device->CreateTexture(32, 24, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                        small_.put(), nullptr)) &&
        SUCCEEDED(small_->GetSurfaceLevel(0, smallSurface_.put()));
    if (made) return true;
    // Drops whatever part was created, so the check at the top sees either both textures with
    // their surfaces or nothing.
    release();
    failed_ = true;
    logLine("Ränder: Render-Targets nicht anlegbar, schwarz statt unscharf");
    return false;
}

void BorderPainter::paint(IDirect3DDevice9* device, const RectF& rect, int W, int H, bool blur) {
    std::array<RectI, 4> borders;
    const int count = borderRectangles(rect, W, H, borders);
    if (count == 0) return;
    // Clear and draws are clipped to the viewport, which may still cover just the picture. It
    // stays at full size after this call.
    D3DVIEWPORT9 viewport{0, 0, static_cast<DWORD>(W), static_cast<DWORD>(H), 0.0f, 1.0f};
    device->SetViewport(&viewport);

    // failed_ is tested first, so a failed creation is tried and logged once. A failure in
    // drawBlurred does not set it, and the next frame tries again.
    if (blur && !failed_ && makeTargets(device) && drawBlurred(device, rect, W, H, borders, count)) return;

    for (int i = 0; i < count; ++i) {
        const RectI& r = borders[static_cast<size_t>(i)];
        D3DRECT clear{r.left, r.top, r.right, r.bottom};
        device->Clear(1, &clear, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0);
    }
}

bool BorderPainter::drawBlurred(IDirect3DDevice9* device, const RectF& rect, int W, int H,
                                const std::array<RectI, 4>& borders, int count) {
    ComPtr<IDirect3DSurface9> back;
    if (FAILED(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, back.put()))) return false;
    // Rounded to whole pixels and kept inside the back buffer: x = 160.4 and width 960 give 160 to
    // 1120. A rectangle wholly outside collapses to nothing and is refused below.
    RECT picture{std::clamp(static_cast<LONG>(std::lround(rect.x)), 0L, static_cast<LONG>(W)),
                 std::clamp(static_cast<LONG>(std::lround(rect.y)), 0L, static_cast<LONG>(H)),
                 std::clamp(static_cast<LONG>(std::lround(rect.x + rect.width)), 0L, static_cast<LONG>(W)),
                 std::clamp(static_cast<LONG>(std::lround(rect.y + rect.height)), 0L, static_cast<LONG>(H))};
    if (picture.right <= picture.left || picture.bottom <= picture.top) return false;

    // StretchRect has to run outside a scene. The scene is reopened before the result is checked,
    // because the caller and the black fill go on drawing in it.
    device->EndScene();
    const bool copied =
        SUCCEEDED(device->StretchRect(back.get(), &picture, largeSurface_.get(), nullptr, D3DTEXF_LINEAR)) &&
        SUCCEEDED(device->StretchRect(largeSurface_.get(), nullptr, smallSurface_.get(), nullptr, D3DTEXF_LINEAR));
    device->BeginScene();
    if (!copied) return false;

    // Captures the whole device state, so that Apply at the end undoes every setting made from
    // here on.
    ComPtr<IDirect3DStateBlock9> saved;
    if (FAILED(device->CreateStateBlock(D3DSBT_ALL, saved.put()))) return false;
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    device->SetRenderState(D3DRS_FOGENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetTexture(0, small_.get());
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
    // Clamping keeps the filter from mixing in the opposite edge of the picture at the outer rim.
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    device->SetFVF(kBorderFvf);

    const float fw = static_cast<float>(W), fh = static_cast<float>(H);
    for (int i = 0; i < count; ++i) {
        const RectI& r = borders[static_cast<size_t>(i)];
        const float l = static_cast<float>(r.left), t = static_cast<float>(r.top);
        const float rr = static_cast<float>(r.right), b = static_cast<float>(r.bottom);
        // Direct3D 9 pixel centres lie on whole coordinates, hence the half-pixel shift. Texture
        // coordinates span the whole back buffer, not the single bar: a bar from 0 to 160 at W =
        // 1280 uses u from 0 to 0.125.
        const BorderVertex quad[4] = {
            {l - 0.5f, t - 0.5f, 0, 1, kDarkened, l / fw, t / fh},
            {rr - 0.5f, t - 0.5f, 0, 1, kDarkened, rr / fw, t / fh},
            {rr - 0.5f, b - 0.5f, 0, 1, kDarkened, rr / fw, b / fh},
            {l - 0.5f, b - 0.5f, 0, 1, kDarkened, l / fw, b / fh},
        };
        device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(BorderVertex));
    }
    device->SetTexture(0, nullptr);
    saved->Apply();
    return true;
}

}  // namespace velk

#pragma once
// The race's effects frame on the device: the scene is drawn into a target of
// the back buffer's size, the speed blur is spread on two half-size targets
// with the four-tap post program, and the pass that copies the scene to the
// back buffer mixes the blurred picture in by the blend factor.
#include "engine/render/com_ptr.h"
#include "engine/render/effects_frame.h"

#include <d3d9.h>

#include <array>
#include <string>

namespace velk {

class EffectsFrame {
public:
    explicit EffectsFrame(IDirect3DDevice9* device) : device_(device) {}
    ~EffectsFrame() { releaseTargets(); }
    EffectsFrame(const EffectsFrame&) = delete;
    EffectsFrame& operator=(const EffectsFrame&) = delete;

    // Redirects the frame into the scene target; false when the race draws
    // straight into the back buffer (no targets).
    bool begin(std::uint32_t clearColour);
    BlurParameters parameters(const Vec3& eyePosition, const ViewAxes& axes, float dt, bool boost) {
        return state_.parameters(eyePosition, axes, dt, boost);
    }
    void blur(const BlurParameters& parameters);
    void end();
    // Before a device reset: the targets and the kept back buffer. The
    // program and its vertex declaration are not in the default pool and stay.
    void releaseTargets();

    // The once-a-second line; particles, smoke and glows are not drawn yet and count 0.
    std::string statisticsLine(const BlurParameters& parameters, bool boost, float playerSlip) const;

    bool noTargets() const { return noTargets_; }
    int passes() const { return state_.passes(); }

private:
    bool makeProgram();
    bool makeTargets(std::uint32_t width, std::uint32_t height);
    void postStates();
    void filter(DWORD firstStage, DWORD endStage, D3DTEXTUREFILTERTYPE type);
    // One full-target pass of a post program; tap i reads sources[i], and the
    // stages a program does not read stay unbound.
    using Sources = std::array<IDirect3DTexture9*, 4>;
    void pass(IDirect3DPixelShader9* program, const Sources& sources, IDirect3DSurface9* target,
              std::uint32_t width, std::uint32_t height, const TapOffsets& taps, const TapWeights& weights);

    IDirect3DDevice9* device_;
    BlurState state_;
    TargetSizes sizes_;
    ComPtr<IDirect3DVertexShader9> vertexShader_;
    ComPtr<IDirect3DPixelShader9> pixelShader_;
    ComPtr<IDirect3DPixelShader9> copyShader_;  // tap 0 alone
    ComPtr<IDirect3DPixelShader9> mixShader_;   // taps 0 and 1
    ComPtr<IDirect3DVertexDeclaration9> declaration_;
    ComPtr<IDirect3DTexture9> scene_;
    ComPtr<IDirect3DTexture9> half_[2];
    ComPtr<IDirect3DSurface9> sceneSurface_;
    ComPtr<IDirect3DSurface9> halfSurface_[2];
    ComPtr<IDirect3DSurface9> kept_;
    bool active_ = false;
    std::uint32_t pendingBlend_ = 0;  // the blur's blend factor, applied by end
    bool noTargets_ = false;
};

}  // namespace velk

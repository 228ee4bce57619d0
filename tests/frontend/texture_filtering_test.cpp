// Which anisotropy the renderer asks of its textures for the GL renderer it runs on.
#include "frontend/texture_filtering.hpp"

#include <gtest/gtest.h>

namespace hw::frontend {
namespace {

TEST(TextureFiltering, SoftwareRasterisersFilterWithoutAnisotropyOthersUpToFour) {
  struct Case {
    const char* renderer;
    float most;
    float expected;
  };
  const Case cases[] = {
      // llvmpipe spent minutes on one draw of leaf cards seen nearly edge-on with it.
      {"llvmpipe (LLVM 15.0.6, 256 bits)", 16.0f, 1.0f},
      {"softpipe", 16.0f, 1.0f},
      {nullptr, 16.0f, 1.0f},  // no context to ask
      {"", 16.0f, 1.0f},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", 16.0f, 4.0f},
      {"AMD Radeon RX 580 (radeonsi, polaris10)", 2.0f, 2.0f},
      {"NVIDIA GeForce GTX 1060/PCIe/SSE2", 0.0f, 1.0f},  // a driver reporting nonsense
  };
  for (const Case& c : cases)
    EXPECT_EQ(texture_anisotropy(c.renderer, c.most), c.expected) << (c.renderer ? c.renderer : "(null)");
}

}  // namespace
}  // namespace hw::frontend

/*
 * Runs renderer names through the match in both directions: the radeonsi name mentions LLVM yet
 * must not count as software, while the virgl one must, for the LLVMPIPE inside it, whatever the
 * letter case.
 */
#include "platform/software_gl.h"

#include <gtest/gtest.h>

namespace qm::platform {
namespace {

TEST(SoftwareGl, TellsMesaRasterisersFromGpuDrivers) {
  const struct {
    const char* renderer;
    bool software;
  } cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Software Rasterizer", true},
      {"Mesa DRI swrast", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
      {"virgl (LLVMPIPE (LLVM 15.0.6, 256 bits))", true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_software_renderer(c.renderer), c.software) << c.renderer;
}

}  // namespace
}  // namespace qm::platform

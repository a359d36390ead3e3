#pragma once

namespace veltrane {

// Where a window of `windowExtent` pixels starts so that it is centred in `screenExtent` pixels:
// half the difference, a half going to the even neighbour (512.5 gives 512, 513.5 gives 514).
int CentredOffset(int screenExtent, int windowExtent);

} // namespace veltrane

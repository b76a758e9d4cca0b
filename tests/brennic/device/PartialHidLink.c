/* A bridge library that lacks GetFeature: the monitor must refuse it and run without a device. */
#include <stdint.h>

typedef void (*Poster)(uintptr_t, uint32_t, uintptr_t, intptr_t);
void HidLink_SetPoster(Poster post) { (void)post; }
int Open_DevMonitor(uintptr_t window, uint32_t a, uint32_t b) {
  (void)window;
  (void)a;
  (void)b;
  return 1;
}
void Close_DevMonitor(void) {}
int Open_FeatureDevice(void) { return 1; }
void Close_FeatureDevice(void) {}
int SetFeature(const unsigned char* buffer, int length) {
  (void)buffer;
  (void)length;
  return 1;
}

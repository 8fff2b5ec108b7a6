/*
 * Reads identifying facts of the machine: the serial number of the first physical disk, values
 * from two CPUID leaves, and the Windows version numbers. disk_serial and windows_version give an
 * empty or default value when their system call fails.
 */
#include "platform/win32/win32_machine_facts.h"

#include "text/gbk.h"

#include <windows.h>
#include <winioctl.h>

#include <cpuid.h>

#include <cstdio>
#include <vector>

namespace quillet::platform::win32 {

std::string Win32MachineFacts::disk_serial() {
  // Asked with read and write access, which needs administrator rights.
  HANDLE disk = CreateFileW(L"\\\\.\\PhysicalDrive0", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  if (disk == INVALID_HANDLE_VALUE) return {};
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceProperty;
  query.QueryType = PropertyStandardQuery;
  std::vector<char> buffer(4096, '\0');
  DWORD returned = 0;
  std::string serial;
  if (DeviceIoControl(disk, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, buffer.data(),
                      static_cast<DWORD>(buffer.size()), &returned, nullptr)) {
    const auto* descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR*>(buffer.data());
    // An offset of zero means the device gives no serial; one at or past the returned size would
    // point outside the data.
    if (descriptor->SerialNumberOffset != 0 && descriptor->SerialNumberOffset < returned) {
      serial.assign(buffer.data() + descriptor->SerialNumberOffset);
    }
  }
  CloseHandle(disk);
  // text::trim cuts the padding around the serial.
  return std::string(text::trim(serial));
}

std::string Win32MachineFacts::processor_id() {
  unsigned a1 = 0, b1 = 0, c1 = 0, d1 = 0;
  unsigned a3 = 0, b3 = 0, c3 = 0, d3 = 0;
  __cpuid(1, a1, b1, c1, d1);
  // Leaf 1 gives the processor signature in eax and feature flags in edx; leaf 3 holds a processor
  // serial number only on processors that offer one.
  __cpuid(3, a3, b3, c3, d3);
  char text[40] = {};
  // Four groups of eight hex digits joined by hyphens make 35 characters and the zero, within the
  // 40 bytes: edx 0x178BFBFF and eax 0x00A20F10 start it as 178BFBFF-00A20F10-.
  std::snprintf(text, sizeof text, "%08X-%08X-%08X-%08X", d1, a1, d3, c3);
  return text;
}

WindowsVersion Win32MachineFacts::windows_version() {
  // The plain structure, not the larger EX form with the service-pack numbers: 148 bytes.
  static_assert(sizeof(OSVERSIONINFOA) == 148);
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  // GetVersionExA reports the version the program's manifest declares support for, so without one
  // newer Windows reports 6.2.
  if (!GetVersionExA(&info)) return {};
  return {info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber};
}

}  // namespace quillet::platform::win32

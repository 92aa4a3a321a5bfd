// macOS: VSTGUI wants the plug-in's bundle, made from the folder the host
// names; without a path or a usable bundle, the host application's main
// bundle stands in. The bundle is never released.

#include "ToolkitInit.h"

#include "vstgui/lib/vstguiinit.h"

#include <CoreFoundation/CoreFoundation.h>

namespace fxcoreplug {

namespace {

CFBundleRef bundleFor(const char* path) {
    if (!path) return nullptr;
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, path, kCFStringEncodingUTF8);
    if (!string) return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string, kCFURLPOSIXPathStyle, true);
    CFRelease(string);
    if (!url) return nullptr;
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

} // namespace

void prepareToolkit(const char* pluginPath) {
    CFBundleRef bundle = bundleFor(pluginPath);
    VSTGUI::init(bundle ? bundle : CFBundleGetMainBundle());
}

} // namespace fxcoreplug

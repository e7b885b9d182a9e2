#include "platform/modules.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "platform/errors.h"

namespace {

std::vector<std::filesystem::path> Folders() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  std::vector<std::filesystem::path> folders;
  if (!error) {
    folders.push_back(program.parent_path());
    folders.push_back(program.parent_path().parent_path() / "lib" / "vellumark");
  }
#ifdef VELLUMARK_MODULE_INSTALL_DIR
  folders.emplace_back(VELLUMARK_MODULE_INSTALL_DIR);
#endif
  return folders;
}

}  // namespace

std::string ModuleFolders() {
  std::string text;
  for (const auto& folder : Folders()) text += (text.empty() ? "" : "、") + folder.string();
  return text;
}

std::string ModulePath(const std::string& module) {
  for (const auto& folder : Folders()) {
    const std::filesystem::path path = folder / module;
    std::error_code error;
    if (std::filesystem::exists(path, error)) return path.string();
  }
  throw VmError("找不到程序模块 " + module + "（查找过：" + ModuleFolders() + "）。请重新安装 Vellumark。");
}

void* ModuleEntry(const std::string& module, const std::string& entry) {
  static std::mutex mutex;
  static std::map<std::string, void*> loaded;
  std::lock_guard<std::mutex> lock(mutex);
  void*& handle = loaded[module];
  if (!handle) {
    const std::string path = ModulePath(module);
    handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* reason = ::dlerror();
      throw VmError("无法加载程序模块 " + path + "：" + (reason ? reason : "未知原因") + "。请重新安装 Vellumark。");
    }
  }
  void* found = ::dlsym(handle, entry.c_str());
  if (!found) throw VmError("程序模块 " + module + " 不完整：缺少 " + entry + "。请重新安装 Vellumark。");
  return found;
}

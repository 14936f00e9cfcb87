// The P2P hook table: a P2P module would fill it before the library starts;
// nothing in this program does.
#include "sdk/vmx_internal.h"

vmx_p2p_fun_t __vmx_p2p_fun = {nullptr, nullptr, nullptr, nullptr};

int vmx_p2p_init(void) {
  if (!__vmx_p2p_fun.init) {
    VMX_LOG_D("__vmx_p2p_fun.init is NULL !\n");
    return 0;
  }
  return __vmx_p2p_fun.init();
}

int vmx_p2p_uninit(void) {
  if (!__vmx_p2p_fun.uninit) {
    VMX_LOG_D("__vmx_p2p_fun.uninit is NULL !\n");
    return 0;
  }
  return __vmx_p2p_fun.uninit();
}

int vmx_p2p_umap(int local_port, void* arg) {
  if (local_port && __vmx_p2p_fun.umap) return __vmx_p2p_fun.umap(arg, local_port);
  VMX_LOG_D("__vmx_p2p_fun.umap is %p, local_port: %d !\n", (void*)__vmx_p2p_fun.umap, local_port);
  return 0;
}

#pragma once
// Loads an add-on module and runs the loading protocol on it, as the host does:
// SetImportedFuncAddrs -> GetExportedFuncAddrs -> check environment -> register
// interface -> initialize ... free data.

#include <cstdint>
#include <string>

#include "ApiTypes.h"
#include "ExportTable.h"
#include "FuncTable.h"

namespace hostapp {

class AddOnModule {
public:
    AddOnModule() = default;
    ~AddOnModule();  // the module stays mapped: a module cannot really be unloaded
    AddOnModule(const AddOnModule&) = delete;
    AddOnModule& operator=(const AddOnModule&) = delete;

    // dlopen and look up the two exports; false with Error() on failure.
    bool Load(const std::string& path);
    // Uses exports already in this process (tests link the add-on library).
    void UseExports(SetImportedFuncAddrsProc setImported, GetExportedFuncAddrsProc getExported);

    int32_t SetImported(const API_FuncTable* table);  // null: hand over no table
    int32_t GetExported();
    const unsigned char* ExportTable() const { return exportTable_; }

    int32_t CheckEnvironment(API_EnvirParams* envir);
    GSErrCode RegisterInterface();
    GSErrCode Initialize(void* context);
    GSErrCode FreeData();

    const std::string& Error() const { return error_; }

    // The whole start as the host runs it: table, exports, check environment, register
    // interface, initialize. False with *error naming the step that failed.
    bool Start(const API_FuncTable* table, void* context, std::string& error);
    bool Started() const { return started_; }
    // Free data, once, when started.
    GSErrCode Stop();

private:
    template <typename Fn>
    Fn EntryAt(int offset) const;

    void* handle_ = nullptr;
    SetImportedFuncAddrsProc setImported_ = nullptr;
    GetExportedFuncAddrsProc getExported_ = nullptr;
    unsigned char exportTable_[kExportTableSize] = {};
    std::string error_;
    bool started_ = false;
};

}  // namespace hostapp

#pragma once
// A parameter list of a library part built from fuzz input, opened in a parameter handler
// as a memo of the caller's: numeric and text arrays in handles of their own, freed here
// (the handler does not own them; without a host table it could not free them).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ApiMemo.h"
#include "GSRoot.h"
#include "shell/host/ParamHandler.h"

class FuzzParamList {
public:
    FuzzParamList() = default;
    FuzzParamList(const FuzzParamList&) = delete;
    FuzzParamList& operator=(const FuzzParamList&) = delete;
    ~FuzzParamList()
    {
        if (list_ == nullptr)
            return;
        const size_t n = size_t(BMGetHandleSize(list_)) / sizeof(API_AddParType);
        for (size_t i = 0; i < n; ++i)
            if (Rec(i).typeMod == API_ParArray && Rec(i).value.array != nullptr)
                BMKillHandle(&Rec(i).value.array);
        BMKillHandle(&list_);
    }

    // A real array of rows by columns, the cells row by row (missing cells 0).
    void AddNumArray(const char* name, int32_t rows, int32_t columns, const std::vector<double>& cells)
    {
        API_AddParType& r = Append(name, APIParT_RealNum, rows, columns);
        const size_t n = size_t(rows) * size_t(columns);
        r.value.array = BMAllocateHandle(GSSize(n * sizeof(double)), 0, 0);
        double* out = reinterpret_cast<double*>(*r.value.array);
        for (size_t i = 0; i < n; ++i)
            out[i] = i < cells.size() ? cells[i] : 0.0;
    }
    // A text array of one column: the texts end to end, each ended by a 0 unit, as the host
    // keeps them (a text may hold units the host never writes; the accessor must cope).
    void AddTextArray(const char* name, const std::vector<std::u16string>& texts)
    {
        API_AddParType& r = Append(name, APIParT_CString, int32_t(texts.size()), 0);
        size_t units = 0;
        for (const std::u16string& t : texts)
            units += t.size() + 1;
        r.value.array = BMAllocateHandle(GSSize(units * sizeof(char16_t)), 0, 0);
        char16_t* out = reinterpret_cast<char16_t*>(*r.value.array);
        for (const std::u16string& t : texts) {
            std::memcpy(out, t.data(), t.size() * sizeof(char16_t));
            out += t.size();
            *out++ = 0;
        }
    }
    // An array record as stored, damaged or not: any type, any dimensions, and a cell handle
    // of the bytes given whatever the dimensions count (none with noHandle).
    void AddRawArray(const char* name, API_AddParID type, int32_t rows, int32_t columns, const void* bytes,
                     size_t size, bool noHandle)
    {
        API_AddParType& r = Append(name, type, rows, columns);
        if (noHandle)
            return;
        r.value.array = BMAllocateHandle(GSSize(size), 0, 0);
        if (size > 0)
            std::memcpy(*r.value.array, bytes, size);
    }
    // Opens the list in the handler in edit mode; the handler must not outlive the list.
    bool Open(vx::CParamHandler& params)
    {
        memo_ = API_ElementMemo{};
        memo_.params = reinterpret_cast<API_AddParType**>(list_);
        return params.OpenMemo(&memo_, false, 1);
    }

private:
    API_AddParType& Rec(size_t i) { return reinterpret_cast<API_AddParType*>(*list_)[i]; }
    API_AddParType& Append(const char* name, API_AddParID type, int32_t rows, int32_t columns)
    {
        const size_t n = list_ == nullptr ? 0 : size_t(BMGetHandleSize(list_)) / sizeof(API_AddParType);
        const GSSize bytes = GSSize((n + 1) * sizeof(API_AddParType));
        list_ = list_ == nullptr ? BMAllocateHandle(bytes, 0, 0) : BMReallocHandle(list_, bytes, 0, 0);
        API_AddParType& r = Rec(n);
        std::memset(static_cast<void*>(&r), 0, sizeof r);
        r.typeID = type;
        r.typeMod = API_ParArray;
        r.index = int16_t(n + 1);
        std::strncpy(r.name, name, sizeof r.name - 1);
        r.dim1 = rows;
        r.dim2 = columns;
        return r;
    }

    GSHandle list_ = nullptr;
    API_ElementMemo memo_{};
};

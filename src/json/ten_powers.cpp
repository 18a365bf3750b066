/*
 * Picks from a table the power of ten that brings a 64-bit binary floating-point number into a
 * fixed range of binary exponents. ten_power_for finds the decimal exponent needed with integers
 * alone, rounds it up to the next one in the table and gives that entry. The table's even spacing
 * turns the search into a division, so its order, its first exponent and its step must change
 * together.
 */
#include "json/ten_powers.hpp"

#include <array>

namespace veldrix::json {

namespace {

// Every eighth power of ten from 10^-300 to 10^324, which covers every double: 10^8 is less than
// 2^28, the width of the range -60..-32, so one of them always fits.
constexpr int first_decimal_exponent = -300;
constexpr int decimal_step = 8;

// Entry i holds 10^(-300 + 8 * i); the last, 10^324, is at i = 78, hence 79 entries.
constexpr std::array<TenPower, 79> ten_powers = {{
    {0xAB70FE17C79AC6CA, -1060, -300}, {0xFF77B1FCBEBCDC4F, -1034, -292},
    {0xBE5691EF416BD60C, -1007, -284}, {0x8DD01FAD907FFC3C, -980, -276},
    {0xD3515C2831559A83, -954, -268},  {0x9D71AC8FADA6C9B5, -927, -260},
    {0xEA9C227723EE8BCB, -901, -252},  {0xAECC49914078536D, -874, -244},
    {0x823C12795DB6CE57, -847, -236},  {0xC21094364DFB5637, -821, -228},
    {0x9096EA6F3848984F, -794, -220},  {0xD77485CB25823AC7, -768, -212},
    {0xA086CFCD97BF97F4, -741, -204},  {0xEF340A98172AACE5, -715, -196},
    {0xB23867FB2A35B28E, -688, -188},  {0x84C8D4DFD2C63F3B, -661, -180},
    {0xC5DD44271AD3CDBA, -635, -172},  {0x936B9FCEBB25C996, -608, -164},
    {0xDBAC6C247D62A584, -582, -156},  {0xA3AB66580D5FDAF6, -555, -148},
    {0xF3E2F893DEC3F126, -529, -140},  {0xB5B5ADA8AAFF80B8, -502, -132},
    {0x87625F056C7C4A8B, -475, -124},  {0xC9BCFF6034C13053, -449, -116},
    {0x964E858C91BA2655, -422, -108},  {0xDFF9772470297EBD, -396, -100},
    {0xA6DFBD9FB8E5B88F, -369, -92},   {0xF8A95FCF88747D94, -343, -84},
    {0xB94470938FA89BCF, -316, -76},   {0x8A08F0F8BF0F156B, -289, -68},
    {0xCDB02555653131B6, -263, -60},   {0x993FE2C6D07B7FAC, -236, -52},
    {0xE45C10C42A2B3B06, -210, -44},   {0xAA242499697392D3, -183, -36},
    {0xFD87B5F28300CA0E, -157, -28},   {0xBCE5086492111AEB, -130, -20},
    {0x8CBCCC096F5088CC, -103, -12},   {0xD1B71758E219652C, -77, -4},
    {0x9C40000000000000, -50, 4},      {0xE8D4A51000000000, -24, 12},
    {0xAD78EBC5AC620000, 3, 20},       {0x813F3978F8940984, 30, 28},
    {0xC097CE7BC90715B3, 56, 36},      {0x8F7E32CE7BEA5C70, 83, 44},
    {0xD5D238A4ABE98068, 109, 52},     {0x9F4F2726179A2245, 136, 60},
    {0xED63A231D4C4FB27, 162, 68},     {0xB0DE65388CC8ADA8, 189, 76},
    {0x83C7088E1AAB65DB, 216, 84},     {0xC45D1DF942711D9A, 242, 92},
    {0x924D692CA61BE758, 269, 100},    {0xDA01EE641A708DEA, 295, 108},
    {0xA26DA3999AEF774A, 322, 116},    {0xF209787BB47D6B85, 348, 124},
    {0xB454E4A179DD1877, 375, 132},    {0x865B86925B9BC5C2, 402, 140},
    {0xC83553C5C8965D3D, 428, 148},    {0x952AB45CFA97A0B3, 455, 156},
    {0xDE469FBD99A05FE3, 481, 164},    {0xA59BC234DB398C25, 508, 172},
    {0xF6C69A72A3989F5C, 534, 180},    {0xB7DCBF5354E9BECE, 561, 188},
    {0x88FCF317F22241E2, 588, 196},    {0xCC20CE9BD35C78A5, 614, 204},
    {0x98165AF37B2153DF, 641, 212},    {0xE2A0B5DC971F303A, 667, 220},
    {0xA8D9D1535CE3B396, 694, 228},    {0xFB9B7CD9A4A7443C, 720, 236},
    {0xBB764C4CA7A44410, 747, 244},    {0x8BAB8EEFB6409C1A, 774, 252},
    {0xD01FEF10A657842C, 800, 260},    {0x9B10A4E5E9913129, 827, 268},
    {0xE7109BFBA19C0C9D, 853, 276},    {0xAC2820D9623BF429, 880, 284},
    {0x80444B5E7AA7CF85, 907, 292},    {0xBF21E44003ACDD2D, 933, 300},
    {0x8E679C2F5E44FF8F, 960, 308},    {0xD433179D9C8CB841, 986, 316},
    {0x9E19DB92B4E31BA9, 1013, 324},
}};

// The lowest binary exponent a product may have.
constexpr int lowest_product_exponent = -60;

}  // namespace

TenPower ten_power_for(int binary_exponent) {
  // The least k with 10^k >= 2^(lowest - binary_exponent - 1), log10(2) being about 78913 / 2^18;
  // then the first power in the table at or above it.
  const int power_of_two = lowest_product_exponent - binary_exponent - 1;
  // Integer division cuts toward zero, which already rounds a negative quotient up, so only a
  // positive one needs the 1 added. For a binary_exponent of -63, power_of_two is 2, the quotient
  // 0 and k 1. The largest product, 1076 * 78913, fits in 32 bits.
  const int k = power_of_two * 78913 / (1 << 18) + (power_of_two > 0 ? 1 : 0);
  // Adding decimal_step - 1 rounds up to the next entry: k = 1 gives 308 / 8 = 38, which is 10^4,
  // and the product's exponent is then -50 - 63 + 64 = -49.
  const int index = (k - first_decimal_exponent + decimal_step - 1) / decimal_step;
  // The range asked of binary_exponent keeps the index inside the table: 960 gives 0 and -1137
  // gives 78, the last entry, while -1138 would give 79.
  return ten_powers[static_cast<std::size_t>(index)];
}

}  // namespace veldrix::json

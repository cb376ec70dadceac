#include <iostream>

int main() {
    std::cout << "tessaly-server: not yet serving" << std::endl;
    return 0;
}

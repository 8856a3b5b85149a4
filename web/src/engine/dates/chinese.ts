// Rewrites nothing yet: Chinese dates have not landed.
export function fromChinese(text: string): string {
  return text;
}

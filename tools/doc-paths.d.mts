export function missingPaths(markdown: string, files: string[]): string[];
